#pragma once
// Keyboard conventions shared by every command.

#include "scene/state.h"

namespace zentrova {

// Discards every waiting key (a pending scan code included).
void FlushKeys(State& s);
// FlushKeys, then one key upper-cased ('a'..'z' only) into lastKey. An extended key gives 0 and
// leaves its scan code waiting.
int ReadUpperKey(State& s);
inline int UpperKey(int k) {
  return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k;
}

// Scan codes of the extended keys the system uses.
namespace scan {
inline constexpr int kAltA = 30, kAltC = 46, kAltD = 32, kAltE = 18, kAltF = 33, kAltJ = 36,
                     kAltL = 38, kAltN = 49, kAltO = 24, kAltP = 25, kAltR = 19, kAltS = 31,
                     kAltV = 47, kAltX = 45, kAltZ = 44, kF1 = 59, kF3 = 61, kF4 = 62, kF9 = 67,
                     kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
}

}  // namespace zentrova
