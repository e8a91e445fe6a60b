#include "hosts/shared/paced_clock.h"

namespace zentrova::hosts {

int64_t PacedClock::Sync(int64_t realMicros) {
  const int64_t target = realMicros - offset_;  // where virtual time should be now
  syncAt_ = now_ + period_;
  if (target - now_ > kMaxLagMicros) offset_ = realMicros - now_ - kMaxLagMicros;
  return now_ > target ? now_ - target : 0;
}

void PacedClock::Resume(int64_t realMicros) {
  if (realMicros - offset_ > now_) offset_ = realMicros - now_;
  syncAt_ = now_ + period_;
}

}  // namespace zentrova::hosts
