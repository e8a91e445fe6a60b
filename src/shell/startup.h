#pragma once
// The program's entry and exit.

#include "state/program.h"
#include "state/state.h"

namespace zentrova {

// Runs the whole program on s.pc; returns the exit status.
int StartUp(State& s, int argc, const char* const* argv);
void Shutdown(State& s);

}  // namespace zentrova
