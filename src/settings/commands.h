#pragma once
// The parameter commands of the keyboard.

#include "scene/state.h"

namespace zentrova {

// + (faster) and - (slower), read from lastKey.
void AdjustDelay(State& s);

}  // namespace zentrova
