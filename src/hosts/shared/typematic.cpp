/*
 * Keeps the last key pressed and a count of its repeats, computing each due time from the press so
 * late polling adds no drift.
 */
#include "hosts/shared/typematic.h"

#include <algorithm>
#include <climits>

namespace zentrova::hosts {

void Typematic::Press(int key, pc::KeyPair pair, int64_t now) {
  held_ = Held{key, pair, now, 0};
}

void Typematic::Release(int key) {
  // Letting go of an earlier key leaves the newer one repeating.
  if (held_ && held_->key == key) held_.reset();
}

// Delay 500 and rate 10 put repeat 0 at 500,000 microseconds after the press, repeat 3 at 800,000.
int64_t Typematic::RepeatAt(const Held& held, int64_t n, int delayMs, int rate) {
  const int64_t perSecond = std::max(rate, 1);
  return held.pressed + int64_t{delayMs} * 1000 + n * 1'000'000 / perSecond;
}

int Typematic::Due(int64_t now, int delayMs, int rate) {
  if (!held_) return 0;
  int due = 0;
  while (RepeatAt(*held_, held_->repeats, delayMs, rate) <= now) {
    ++held_->repeats;
    ++due;
  }
  // After a stall the keyboard buffer could not have taken more.
  return std::min(due, pc::kKeyBufferSize);
}

int64_t Typematic::NextDue(int delayMs, int rate) const {
  if (!held_) return INT64_MAX;
  return RepeatAt(*held_, held_->repeats, delayMs, rate);
}

}  // namespace zentrova::hosts
