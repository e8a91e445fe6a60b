/*
 * Turns the text of --colors and --terminal-fps into numbers in RunOptions, and the colour number
 * back into a ColorDepth for the display. The functions in the option rows write their field only
 * once the value has passed, so a refused value sets the error and leaves the options as they
 * were.
 */
#include "hosts/terminal/terminal_options.h"

namespace zentrova::hosts {

namespace {

constexpr uint32_t kMostFps = 240;

bool TakeColors(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  if (value == "16" || value == "256") {
    o.terminalColors = value == "16" ? 16 : 256;
  } else if (value == "truecolor") {
    o.terminalColors = 24;
  } else {
    error = "--colors: unknown colours '" + value + "' (16, 256 or truecolor)";
    return false;
  }
  return true;
}

bool TakeFps(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  uint32_t fps = 0;
  // The bounds are read after a successful parse, and the upper one keeps the cast to int below
  // exact.
  if (!ParseUnsigned(value, fps) || fps < 1 || fps > kMostFps) {
    error = "--terminal-fps: bad rate '" + value + "' (1 to " + std::to_string(kMostFps) + ")";
    return false;
  }
  o.terminalFps = static_cast<int>(fps);
  return true;
}

constexpr OptionRow kRows[] = {
    {"colors", "16|256|truecolor",
     "the terminal's colours, instead of those it is known or found to draw", "256", TakeColors},
    {"terminal-fps", "N", "frames a second the terminal is sent at most (default 60)", "30",
     TakeFps},
};

}  // namespace

std::span<const OptionRow> TerminalOptionRows() {
  return kRows;
}

std::optional<ColorDepth> ColorsAskedFor(const RunOptions& options) {
  switch (options.terminalColors) {
    case 16:
      return ColorDepth::k16;
    case 256:
      return ColorDepth::k256;
    case 24:
      return ColorDepth::kTrue;
    // A number TakeColors does not store means no choice was made.
    default:
      return std::nullopt;
  }
}

}  // namespace zentrova::hosts
