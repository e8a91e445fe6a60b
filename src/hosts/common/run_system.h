#pragma once
// One run of the program on a host: the same on every front-end.

#include "hosts/common/run_options.h"
#include "pc/host.h"

namespace zentrova::hosts {

// Builds the PC and the state object, runs StartUp with the system options and writes the
// console's echoed messages (refusal, option help, farewell) to stdout as they are printed.
// Fills stats.micros and stats.steps; returns the exit status.
int RunSystem(pc::Host& host, const RunOptions& options, RunStats& stats);

}  // namespace zentrova::hosts
