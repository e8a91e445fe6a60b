#pragma once
// The program's entry and exit.

#include <cstdint>

#include "state/program.h"
#include "state/state.h"

namespace zentrova {

// The intro screen comes by itself once more than this many calendar seconds (Pc::Now) have
// passed since it last showed.
inline constexpr uint32_t kIntroIntervalSeconds = 300;
// Start-up dates the last intro back so that the first comes this many seconds into the run
// (it shows at 16: more than the interval must have passed).
inline constexpr uint32_t kFirstIntroSeconds = 15;
// The first scene stands still this long, in milliseconds, before the squares set off.
inline constexpr int kFirstScenePauseMs = 767;

// Runs the whole program on s.pc as `run` asks (kept in s.run); returns the exit status.
int StartUp(State& s, const RunConfig& run);
void Shutdown(State& s);
// The save Shutdown makes: the configuration, when the configuration file asks for it. Also for
// a front-end whose program may go away without a shutdown (the page's tab closed).
void SaveSettingsOnExit(State& s);

}  // namespace zentrova
