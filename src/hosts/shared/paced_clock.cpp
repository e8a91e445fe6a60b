#include "hosts/shared/paced_clock.h"

namespace zentrova::hosts {

int64_t PacedClock::Sync(int64_t realMicros) {
  const int64_t target = realMicros - offset_;  // where virtual time should be now
  // On a grid of whole periods, so that a step that overshoots one does not stretch the next.
  syncAt_ = (now_ / period_ + 1) * period_;
  if (target - now_ > kMaxLagMicros) offset_ = realMicros - now_ - kMaxLagMicros;
  return now_ > target ? now_ - target : 0;
}

void PacedClock::Resume(int64_t realMicros) {
  AdvanceTo(realMicros - offset_);
  syncAt_ = now_ + period_;
}

}  // namespace zentrova::hosts
