/*
 * Goes through the modes once and returns the index of the largest by area within the limits; of
 * equal areas the first in the list stays.
 */
#include "hosts/window/display_modes.h"

namespace zentrova::hosts {

std::optional<size_t> PickSeventyHertzMode(const std::vector<DisplayModeInfo>& modes) {
  std::optional<size_t> best;
  for (size_t i = 0; i < modes.size(); ++i) {
    const DisplayModeInfo& m = modes[i];
    if (m.refreshHz < 69 || m.refreshHz > 71 || m.width < 640 || m.height < 400) continue;
    const long area = static_cast<long>(m.width) * m.height;
    if (!best || area > static_cast<long>(modes[*best].width) * modes[*best].height) best = i;
  }
  return best;
}

}  // namespace zentrova::hosts
