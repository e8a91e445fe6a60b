#pragma once
// Keyboard conventions shared by every command.

#include "pc/scan_codes.h"
#include "state/state.h"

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
inline constexpr int kAltA = pc::scan::Letter('a'), kAltC = pc::scan::Letter('c'),
                     kAltD = pc::scan::Letter('d'), kAltE = pc::scan::Letter('e'),
                     kAltF = pc::scan::Letter('f'), kAltJ = pc::scan::Letter('j'),
                     kAltL = pc::scan::Letter('l'), kAltN = pc::scan::Letter('n'),
                     kAltO = pc::scan::Letter('o'), kAltP = pc::scan::Letter('p'),
                     kAltR = pc::scan::Letter('r'), kAltS = pc::scan::Letter('s'),
                     kAltV = pc::scan::Letter('v'), kAltX = pc::scan::Letter('x'),
                     kAltZ = pc::scan::Letter('z');
inline constexpr int kF1 = pc::scan::FunctionKey(1), kF3 = pc::scan::FunctionKey(3),
                     kF4 = pc::scan::FunctionKey(4), kF9 = pc::scan::FunctionKey(9);
inline constexpr int kUp = pc::scan::kUp, kDown = pc::scan::kDown, kLeft = pc::scan::kLeft,
                     kRight = pc::scan::kRight;
}  // namespace scan

}  // namespace zentrova
