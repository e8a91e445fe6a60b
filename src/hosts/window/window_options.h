#pragma once
// The window's side of the command line, without SDL (built without it too, so that a build
// without the window parses the same options): its rows of the option table, when a window can
// be opened, and the screensaver daemon's window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hosts/shared/run_options.h"

namespace zentrova::hosts {

// --fullscreen, --display, --integer-scale, --present, --root, --window-id.
std::span<const OptionRow> WindowOptionRows();

// A display to open a window on: DISPLAY or WAYLAND_DISPLAY is set.
bool DisplayAvailable();
// --root or --window-id: the screensaver role in an X window, which only the window can draw into.
bool WantsXWindow(const RunOptions& options);
// Where the options name no window: the one a screensaver daemon names in XSCREENSAVER_WINDOW.
// False with a one-line message when that is no window id.
bool TakeSaverWindow(RunOptions& options, std::string& error);

// An X window id as XSCREENSAVER_WINDOW and --window-id give it: decimal, or hex after 0x.
std::optional<uint64_t> ParseWindowId(const std::string& text);

}  // namespace zentrova::hosts
