#pragma once
// Which of a display's modes a fullscreen window takes: pure arithmetic, no SDL.

#include <optional>
#include <vector>

namespace zentrova::hosts {

struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int refreshHz = 0;  // 0 when the display does not say
};

// The PC refreshes 70 times a second: only a display running at that rate shows every frame
// (at 60 Hz 10 of every 70 are never seen). The largest mode at 69 to 71 Hz that can hold the
// picture at 640x400 or more; none when the display lists no such mode, and the window then
// fills the desktop at its own rate.
std::optional<size_t> PickSeventyHertzMode(const std::vector<DisplayModeInfo>& modes);

}  // namespace zentrova::hosts
