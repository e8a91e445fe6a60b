#include "hosts/shared/system_thread.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zentrova::hosts {

std::thread StartSystemThread(const SystemEntry& system, ThreadedHost& host,
                              const RunOptions& options, SystemRun& run, std::function<void()> wake,
                              std::span<const int> blockedSignals) {
  return std::thread([&system, &host, &options, &run, wake = std::move(wake), blockedSignals] {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int sig : blockedSignals) sigaddset(&blocked, sig);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
#ifdef __linux__
    // The system's sleeps are short (a few milliseconds a step): the default 50 us of timer
    // slack would slow its pace measurably.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    try {
      run.status = system(host, options, run.stats);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zentrova: %s\n", e.what());
      run.status = 1;
    }
    run.done.store(true);
    if (wake) wake();
  });
}

}  // namespace zentrova::hosts
