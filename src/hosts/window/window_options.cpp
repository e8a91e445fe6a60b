/*
 * Turns the window's command-line options into fields of RunOptions through a table whose rows
 * each name the function that takes the value, and reads the environment for a display or a
 * screensaver's window. A take function returns true once its field is set, or false with a
 * one-line message in error. TakeSaverWindow yields to a window the options already name, so it
 * has to run after they are parsed. Both sources of a window id go through ParseWindowId and
 * accept the same spellings.
 */
#include "hosts/window/window_options.h"

#include <cerrno>
#include <cstdlib>

namespace zentrova::hosts {

namespace {

// Serves the three rows without a value, told apart by name. Any name but the first two sets root,
// so another flag row needs a branch of its own here.
bool TakeFlag(RunOptions& o, std::string_view name, const std::string&, std::string&) {
  (name == "fullscreen" ? o.fullscreen : name == "integer-scale" ? o.integerScale : o.root) = true;
  return true;
}

bool TakeDisplay(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  uint32_t number = 0;
  if (!ParseUnsigned(value, number) || number > 63) {
    error = "--display: bad display number '" + value + "' (0 for the first)";
    return false;
  }
  o.display = static_cast<int>(number);
  return true;
}

bool TakePresent(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  if (value == "surface") {
    o.present = PresentPath::kSurface;
  } else if (value == "renderer") {
    o.present = PresentPath::kRenderer;
  } else {
    error = "--present: unknown path '" + value + "' (surface or renderer)";
    return false;
  }
  return true;
}

bool TakeWindowId(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  o.windowId = ParseWindowId(value);
  if (!o.windowId) {
    error = "--window-id: bad window id '" + value + "'";
    return false;
  }
  return true;
}

constexpr OptionRow kRows[] = {
    {"fullscreen", "", "start the window full screen (Alt+Enter toggles)", "", TakeFlag},
    {"display", "N", "the display --fullscreen fills, 0 for the first", "1", TakeDisplay},
    {"integer-scale", "", "scale the window's picture by whole numbers only", "", TakeFlag},
    {"present", "surface|renderer",
     "how the window sends what changed: to the X server or, on Wayland, in buffers of its own "
     "(surface, the default on X11 and Wayland) or by SDL's renderer with vsync (the default "
     "elsewhere)",
     "renderer", TakePresent},
    {"root", "", "screensaver: draw on the desktop's root window", "", TakeFlag},
    {"window-id", "ID",
     "screensaver: draw into the X window ID (also taken from XSCREENSAVER_WINDOW)", "4194317",
     TakeWindowId},
};

}  // namespace

std::span<const OptionRow> WindowOptionRows() {
  return kRows;
}

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset. No connection is tried, so opening the
  // window can still fail.
  return (x && *x) || (wayland && *wayland);
}

bool WantsXWindow(const RunOptions& options) {
  return options.root || options.windowId.has_value();
}

bool TakeSaverWindow(RunOptions& options, std::string& error) {
  const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
  // A window chosen by option wins, and the variable is then not even parsed: a bad id in it
  // raises no error.
  if (!saverWindow || !*saverWindow || WantsXWindow(options)) return true;
  options.windowId = ParseWindowId(saverWindow);
  if (!options.windowId) {
    error = std::string("XSCREENSAVER_WINDOW: bad window id '") + saverWindow + "'";
    return false;
  }
  return true;
}

std::optional<uint64_t> ParseWindowId(const std::string& text) {
  // "0x40000D" and "4194317" give the same id. A bare "0x" is too short to count as hex and fails
  // below on its 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Sixteen digits fit in 64 bits in either base; leading zeros count towards the limit.
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  // strtoull alone would skip leading blanks, take a sign and stop quietly at the first stray
  // character, so every character is checked before it.
  for (const char c : digits) {
    const bool ok =
        (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return std::nullopt;
  }
  errno = 0;
  const unsigned long long id = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  // 0 is no window; X ids have 29 bits.
  if (errno != 0 || id == 0 || id > 0x1FFFFFFFull) return std::nullopt;
  return id;
}

}  // namespace zentrova::hosts
