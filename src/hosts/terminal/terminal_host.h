#pragma once
// The terminal front-end: the PC's second monitor in any terminal, over SSH too. The terminal
// is left as it was found on every way out.

#include "hosts/shared/run_options.h"
#include "hosts/shared/system_entry.h"

namespace zentrova::hosts {

// Standard input and output are both a terminal.
bool TerminalAvailable();

// Runs the program in the terminal, the system on a thread of its own; fills stats (run length,
// steps, frames written) and returns the exit status. Without a terminal prints one line to
// stderr and returns 2.
int RunTerminal(const RunOptions& options, RunStats& stats, const SystemEntry& system);

}  // namespace zentrova::hosts
