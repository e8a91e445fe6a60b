#pragma once
// The program's entry and exit.

#include "scene/state.h"

namespace zentrova {

inline constexpr const char* kProgramName = "Zentrova";
inline constexpr const char* kVersion = "1.19940811";

// Runs the whole program on s.pc; returns the exit status.
int StartUp(State& s, int argc, const char* const* argv);
void Shutdown(State& s);

}  // namespace zentrova
