#pragma once
// The parameter commands of the keyboard.

#include "state/state.h"

namespace zentrova {

// The two fixed endings of a command that changed geometry. Both start every square afresh.
void SceneRedraw(State& s);
void MirrorRedraw(State& s);

// + (faster) and - (slower), read from lastKey.
void AdjustDelay(State& s);
// Alt+D then 1, 2 or 3: the move mode.
void SetMoveMode(State& s);
// Alt+V then a square digit or A: which squares stand still.
void ToggleFrozen(State& s);
// Alt+C then a square digit or A: rook or queen legs.
void ToggleChess(State& s);
// Alt+A: square digit or A, then arrows change the courtyard's width and height.
void AdjustCourtyardMeasures(State& s);
// Alt+E: square digit or A, then arrows move the courtyard within its mirror cell.
void AdjustCourtyardPlacements(State& s);
// Alt+R: visible square digit or A, then arrows change the width and the height or slant.
void AdjustMeasures(State& s);
// Alt+Z: arrows step the mirror counts through 1, 2, 4, 6 ...
void AdjustMirrors(State& s);
// Alt+N then a digit: how many squares are shown.
void SetSquareCount(State& s);
// Alt+J then a square digit, A (all), B (diamonds) or C (rectangles): rectangle <-> diamond.
void SwapKinds(State& s);

}  // namespace zentrova
