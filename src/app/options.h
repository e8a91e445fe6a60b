#pragma once
// The program's one table of modern options: the front-ends' flags, the options a front-end
// declares for itself, and those every front-end takes. --help, the parser, the page's address
// and the check of the manual page and README.md all read it.

#include <string>
#include <vector>

#include "hosts/shared/run_options.h"

namespace zentrova::app {

const hosts::OptionTable& ProgramOptions();
// ParseRunOptions with ProgramOptions().
bool ParseProgramOptions(int argc, const char* const* argv, hosts::RunOptions& options,
                         std::string& error);
// --replay and --journal, once the front-end is chosen: reads the replay's journal (a bad one is
// refused with the file and the line) and gives the run its seed, calendar and options, refusing
// those given beside it that the journal decides; for a journal, draws the seed when none is
// given and checks that the file can be written. False with a one-line message.
bool PrepareJournal(hosts::RunOptions& options, std::string& error);
// What --help prints.
std::string ProgramHelp();

// The page's address as arguments: the page gives name=value as --name=value and every other
// word as it stands; of those a flag's name (stats) is that flag, the rest are system options.
std::vector<std::string> AddressArguments(const std::vector<std::string>& words);

}  // namespace zentrova::app
