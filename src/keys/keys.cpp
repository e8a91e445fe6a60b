#include "keys/keys.h"

namespace zentrova {

void FlushKeys(State& s) {
  // One operation of the keyboard, not a run of polls: a flush never gives the host a look.
  s.pc.DiscardKeys();
}

int ReadUpperKey(State& s) {
  FlushKeys(s);
  const int key = UpperKey(s.pc.ReadKey());
  s.scene.lastKey = static_cast<int16_t>(key);
  return key;
}

}  // namespace zentrova
