#pragma once
// How a host starts the system: the app hands it the entry, so a host never builds the PC or the
// system's state itself and never includes the system.

#include <functional>

#include "hosts/shared/run_options.h"
#include "pc/host.h"

namespace zentrova::hosts {

// Runs the whole program on `host`, on the calling thread (the PC's thread), and returns its exit
// status; fills stats.micros and stats.steps.
using SystemEntry = std::function<int(pc::Host& host, const RunOptions& options, RunStats& stats)>;

}  // namespace zentrova::hosts
