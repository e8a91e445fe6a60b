#pragma once
// The desktop front-end: an SDL2 window showing the PC's adapter as a VGA monitor would.

#include "hosts/shared/run_options.h"
#include "hosts/shared/system_entry.h"

namespace zentrova::hosts {

// Runs the program in a window, the system on a thread of its own; fills stats (run length, steps,
// frames presented) and returns the exit status. Without a display prints one line to stderr and
// returns 2.
int RunWindow(const RunOptions& options, RunStats& stats, const SystemEntry& system);

}  // namespace zentrova::hosts
