#pragma once
// The Windows front-end: a Win32 window showing the PC's adapter as a VGA monitor would, and the
// screensaver's windows (full screen over every monitor, the preview's child).

#include "hosts/shared/run_options.h"
#include "hosts/shared/system_entry.h"

namespace zentrova::hosts {

// Runs the program in a Win32 window, the system on a thread of its own; fills stats and returns
// the exit status. Without a window prints one line to stderr and returns 2.
int RunWin32(const RunOptions& options, RunStats& stats, const SystemEntry& system);

}  // namespace zentrova::hosts
