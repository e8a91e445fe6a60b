#pragma once
// The system's own thread, for the hosts whose display thread keeps the front end (the window,
// the terminal).

#include <atomic>
#include <functional>
#include <span>
#include <thread>

#include "hosts/shared/system_entry.h"
#include "hosts/shared/threaded_host.h"

namespace zentrova::hosts {

struct SystemRun {
  int status = 0;
  RunStats stats;
  std::atomic<bool> done{false};
};

// Starts `system` on `host` on a thread of its own. When it returns (an exception ends the run
// with status 1), run.done is set and `wake` called. `blockedSignals` stay off the thread: they
// are the display thread's.
std::thread StartSystemThread(const SystemEntry& system, ThreadedHost& host,
                              const RunOptions& options, SystemRun& run, std::function<void()> wake,
                              std::span<const int> blockedSignals = {});

}  // namespace zentrova::hosts
