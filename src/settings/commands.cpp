#include "settings/commands.h"

#include "keys/keys.h"

namespace zentrova {

void SetMoveMode(State& s) {
  const int key = ReadUpperKey(s);
  if (key >= '1' && key <= '3') s.scene.moveMode = static_cast<int16_t>(key);
}

void ToggleFrozen(State& s) {
  const int key = ReadUpperKey(s);
  if (key >= '1' && key <= '7') {
    s.squares[key - '1'].frozen ^= 1;
  } else if (key == 'A') {
    for (int i = 0; i < s.scene.maxSquares && i < kSquareCount; ++i) s.squares[i].frozen ^= 1;
  }
}

void ToggleChess(State& s) {
  auto flip = [](Square& q) { q.chess = q.chess == '1' ? '0' : '1'; };
  const int key = ReadUpperKey(s);
  if (key >= '1' && key <= '7') {
    flip(s.squares[key - '1']);
  } else if (key == 'A') {
    for (Square& q : s.squares) flip(q);
  }
}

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
