#pragma once
// The Win32 window's side of the command line, without Win32 (built everywhere, so that every
// build parses the same options): its rows of the option table and what they ask for.

#include <span>

#include "hosts/shared/run_options.h"

namespace zentrova::hosts {

// --parent-window.
std::span<const OptionRow> Win32OptionRows();

// --parent-window: the screensaver's preview, which only the Win32 window can draw into.
bool WantsParentWindow(const RunOptions& options);

}  // namespace zentrova::hosts
