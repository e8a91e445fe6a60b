#pragma once
// Display modes: G (13h), D (80x25), Q (80x50), S (40x25) and U (by number).

#include "state/state.h"

namespace zentrova {

// 'S' 1, 'D' and 'Q' 3, 'G' 13h; any other letter keeps `current`.
int VideoModeForLetter(char letter, int current);
// The limits that follow the display mode in force (maxSquares, visibleSquares, plotCapacity,
// colorBase of squares 2..4).
void ApplyModeLimits(State& s);
void SetUpDisplay(State& s);
void SwitchDisplayMode(State& s, char letter);

}  // namespace zentrova
