#pragma once
// Alt+O: live editing of the colour of any intersection, the background, margin and snow.

#include "state/state.h"

namespace zentrova {

void EditColors(State& s);
void AdjustEntry(State& s, int entry);

}  // namespace zentrova
