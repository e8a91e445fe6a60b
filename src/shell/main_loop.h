#pragma once

#include "scene/state.h"

namespace zentrova {

void MainLoop(State& s);
void DispatchKey(State& s);

}  // namespace zentrova
