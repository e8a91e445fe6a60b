/*
 * Declares the animation loop and the key handler StartUp installs.
 */
#pragma once

#include "state/state.h"

namespace zentrova {

void MainLoop(State& s);
void DispatchKey(State& s);

}  // namespace zentrova
