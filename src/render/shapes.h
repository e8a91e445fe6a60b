#pragma once
// Shape drawing and the incremental redraw of one step.

#include "state/state.h"

namespace zentrova {

void DrawAllSquares(State& s);
void DrawSlantedShape(State& s, int left, int top, int width, int slant);
void RedrawStep(State& s);

}  // namespace zentrova
