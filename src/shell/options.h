#pragma once
// The system's own command-line options (dl20, x345, vsQ, ? ...).

#include <optional>

#include "state/state.h"

namespace zentrova {

// Applies every argument from 1 on. Answers an exit status when an option ends the program
// (the help, or sdY that cannot open the program file).
std::optional<int> ParseOptions(State& s, int argc, const char* const* argv);
void ShowOptionHelp(State& s);
// False when the program file cannot be opened.
bool EmptyProgramFile(State& s, const char* argv0);

}  // namespace zentrova
