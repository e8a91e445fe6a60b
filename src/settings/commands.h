#pragma once
// The parameter commands of the keyboard.

#include "state/state.h"

namespace zentrova {

// + (faster) and - (slower), read from lastKey.
void AdjustDelay(State& s);
// Alt+D then 1, 2 or 3: the move mode.
void SetMoveMode(State& s);
// Alt+V then a square digit or A: which squares stand still.
void ToggleFrozen(State& s);
// Alt+C then a square digit or A: rook or queen legs.
void ToggleChess(State& s);

}  // namespace zentrova
