#pragma once
// One run of the program on a host: the app builds the PC and the state object and calls StartUp.
// The same on every front-end; a host receives RunSystem as its SystemEntry.

#include <functional>
#include <memory>

#include "hosts/shared/run_options.h"
#include "pc/host.h"
#include "pc/pc.h"
#include "state/run_config.h"
#include "state/state.h"

namespace zentrova::app {

// What the options ask of the system, in its terms.
RunConfig RunConfigOf(const hosts::RunOptions& options);

// The PC and the state object of one run, built from the options.
struct Session {
  RunConfig config;
  std::unique_ptr<pc::Pc> pc;
  std::unique_ptr<State> state;
};
Session MakeSession(pc::Host& host, const hosts::RunOptions& options);
// Runs StartUp with the session's configuration; fills stats.micros and stats.steps.
int RunSession(Session& session, pc::Host& host, const hosts::RunOptions& options,
               hosts::RunStats& stats);

// Builds the PC and the state object, runs StartUp with the system options and writes the
// console's echoed messages (refusal, option help, farewell) to stdout as they are printed.
// Fills stats.micros and stats.steps; returns the exit status.
int RunSystem(pc::Host& host, const hosts::RunOptions& options, hosts::RunStats& stats);
// RunSystem, handing the run's state to `started` before StartUp (a front-end's way back into the
// system, such as the page's save of the settings) and for as long as the run lasts.
int RunSystemWith(pc::Host& host, const hosts::RunOptions& options, hosts::RunStats& stats,
                  const std::function<void(State&)>& started);

}  // namespace zentrova::app
