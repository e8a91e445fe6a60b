#include "settings/commands.h"

namespace zentrova {

void AdjustDelay(State& s) {
  int16_t& d = s.scene.stepDelay;
  const int16_t limit = s.scene.delayLimit;
  const int16_t step = s.scene.delayStep;
  if (s.scene.lastKey == '+') {
    if (d == limit) return;
    if (d >= step) {
      d = static_cast<int16_t>(d - step);
    } else if (d > 0) {
      d = 0;
    }
  } else if (s.scene.lastKey == '-') {
    if (d == 0) {
      d = limit;
    } else if (d <= limit - step) {
      d = static_cast<int16_t>(d + step);
    } else if (d < limit) {
      d = limit;
    }
  }
}

}  // namespace zentrova
