#pragma once
// The PC keyboard's typematic repeat, for front-ends that see keys go down and come up.

#include <cstdint>
#include <optional>

#include "pc/pc.h"

namespace zentrova::hosts {

// The PC keyboard's own repeat: while the last key pressed is held it is typed again after
// the delay, then `rate` times a second, whatever the desktop's repeat is.
class Typematic {
 public:
  void Press(int key, pc::KeyPair pair, int64_t now);
  void Release(int key);
  void ReleaseAll() { held_.reset(); }
  // Repeats due by `now`; advances past them.
  int Due(int64_t now, int delayMs, int rate);
  pc::KeyPair pair() const { return held_ ? held_->pair : pc::KeyPair{}; }
  // When the next repeat is due (INT64_MAX when no key is held).
  int64_t NextDue(int delayMs, int rate) const;

 private:
  struct Held {
    int key;
    pc::KeyPair pair;
    int64_t pressed;
    int64_t repeats;  // typed so far
  };
  static int64_t RepeatAt(const Held& held, int64_t n, int delayMs, int rate);
  std::optional<Held> held_;
};

}  // namespace zentrova::hosts
