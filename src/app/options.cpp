/*
 * Builds the program's option table and puts the command line, the help text and the page's words
 * through it. Parsing comes first; PrepareJournal then works on the parsed options, taking over a
 * replayed run's settings before it readies a new journal. Failures return false with the message
 * in the caller's string.
 */
#include "app/options.h"

#include <cstring>
#include <memory>
#include <random>

#include "app/front_ends.h"
#include "hosts/shared/journal.h"
#include "hosts/terminal/terminal_options.h"
#include "hosts/win32/saver_arguments.h"
#include "hosts/win32/win32_options.h"
#include "hosts/window/window_options.h"
#include "pc/files.h"

namespace zentrova::app {

using hosts::OptionRow;

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const hosts::OptionTable& ProgramOptions() {
  static const hosts::OptionTable table = [] {
    std::vector<OptionRow> frontEnds;
    static std::vector<std::string> helps;  // the rows point into them
    // Growing the vector would move the strings and leave earlier rows pointing at the old ones.
    // For the same reason the missing-host text is appended before the row is made.
    helps.reserve(FrontEnds().size());
    for (const FrontEnd& f : FrontEnds()) {
      helps.push_back(std::string(f.help));
      if (!f.run) helps.back() += "; " + std::string(f.missing);
      frontEnds.push_back({f.name, "", helps.back(), "", hosts::TakeFrontEnd});
    }
    const auto rows = [](std::span<const OptionRow> span) {
      return std::vector<OptionRow>(span.begin(), span.end());
    };
    return hosts::OptionTable{
        {"The front-end:", frontEnds},
        {"The window:", rows(hosts::WindowOptionRows())},
        {"The Win32 window:", rows(hosts::Win32OptionRows())},
        {"The terminal:", rows(hosts::TerminalOptionRows())},
        {"Every front-end:", rows(hosts::CommonOptionRows())},
    };
  }();
  return table;
}

bool ParseProgramOptions(int argc, const char* const* argv, hosts::RunOptions& options,
                         std::string& error) {
#ifdef ZENTROVA_HAVE_WIN32
  constexpr bool kSaverRequestsAnywhere = true;
#else
  constexpr bool kSaverRequestsAnywhere = false;  // only as zentrova.scr
#endif
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(argv[i] ? argv[i] : "");
  if (!hosts::RewriteSaverCommandLine(args, kSaverRequestsAnywhere, error)) return false;
  // The pointers are collected only after the rewrite, which may change the strings or their
  // number. They are good only until this function returns.
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  return hosts::ParseRunOptions(static_cast<int>(pointers.size()), pointers.data(),
                                ProgramOptions(), options, error);
}

namespace {

// The run the journal at options.replayPath describes, in place of the options' own.
bool ApplyReplay(hosts::RunOptions& options, std::string& error) {
  auto journal = std::make_shared<hosts::Journal>();
  if (!hosts::ReadJournal(options.replayPath, *journal, error)) return false;
  // What shapes the run is the journal's; the front-end, its display, the data folder, the
  // recording and the figures may be chosen anew.
  for (const std::string& name : options.given) {
    // The seed and the keys are refused here by name, in addition to the names the journal code
    // lists.
    bool kept = name == "seed" || name == "keys";
    for (const std::string_view k : hosts::JournalOptionNames()) kept |= k == name;
    if (kept) {
      error = "--replay: --" + name + " is the journal's; not with --replay";
      return false;
    }
  }
  // The first entry is the program's name, so a second one means a system option was given.
  if (options.systemArgs.size() > 1) {
    error = "--replay: the system's options (" + options.systemArgs[1] +
            ") are the journal's; not with --replay";
    return false;
  }
  std::vector<const char*> argv = {options.systemArgs[0].c_str()};
  for (const std::string& option : journal->options) argv.push_back(option.c_str());
  // The journal's options are parsed into a fresh object, so their other settings do not reach the
  // caller's, and a bad journal leaves those untouched.
  hosts::RunOptions run;
  if (!hosts::ParseRunOptions(static_cast<int>(argv.size()), argv.data(), ProgramOptions(), run,
                              error)) {
    error = options.replayPath + ": " + error;
    return false;
  }
  // The role makes the configuration read-only (RunConfigOf), so it cannot be laid over a run
  // recorded without it. The reverse passes: the journal's role is then taken over below.
  if (options.ScreensaverRole() && !run.screensaver) {
    error = "--replay: the journal's run was not in the screensaver role";
    return false;
  }
  // Changes to the caller's options start only here, after the last check that can fail. The
  // system arguments are replaced after the parse, whose argument list pointed into them.
  options.seed = journal->seed;
  options.runFor = run.runFor;
  options.adapter = run.adapter;
  options.screensaver = run.screensaver;
  options.systemArgs = run.systemArgs;
  options.replay = std::move(journal);
  return true;
}

}  // namespace

bool PrepareJournal(hosts::RunOptions& options, std::string& error) {
  // The replay goes first, so that a journal kept of a replayed run checks the replayed system
  // options and keeps the replayed seed instead of drawing one.
  if (!options.replayPath.empty() && !ApplyReplay(options, error)) return false;
  if (options.journal.empty()) return true;
  for (const std::string& arg : options.systemArgs) {
    if (arg.find('\n') != std::string::npos) {
      error = "--journal: a system option with a line break cannot be kept";
      return false;
    }
  }
  // The journal's run must be the same on a replay: its seed is drawn now and kept.
  if (!options.seed) options.seed = std::random_device{}();
  // Opening the file now refuses an unwritable path before the front-end starts. Nothing is
  // written through the probe, so it is abandoned.
  pc::AtomicFile probe;
  if (!probe.Open(options.journal)) {
    error =
        "--journal: " + options.journal + ": cannot write (" + std::strerror(probe.error()) + ")";
    return false;
  }
  probe.Abandon();
  return true;
}

std::string ProgramHelp() {
  return hosts::HelpText(ProgramOptions());
}

std::vector<std::string> AddressArguments(const std::vector<std::string>& words) {
  std::vector<std::string> args;
  for (const std::string& word : words) {
    // Only an option that takes no value gets its dashes: "stats" becomes "--stats". An unknown
    // word, or the bare name of an option that needs a value, passes through unchanged.
    const OptionRow* row = hosts::FindOption(ProgramOptions(), word);
    args.push_back(row && row->value.empty() ? "--" + word : word);
  }
  return args;
}

}  // namespace zentrova::app
