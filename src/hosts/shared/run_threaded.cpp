#include "hosts/shared/run_threaded.h"

#ifndef _WIN32
#include <pthread.h>
#endif

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>
#include <vector>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "hosts/shared/journal.h"
#include "hosts/shared/signals.h"

namespace zentrova::hosts {

namespace {

// Keeps `signals` off the calling thread: they are the signal thread's. (Windows delivers its
// console's events on a thread of its own.)
void BlockSignals([[maybe_unused]] std::span<const int> signals) {
#ifndef _WIN32
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : signals) sigaddset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
#endif
}

// Hands each signal to the display until the signals are interrupted.
void WatchSignals(Signals& signals, ThreadedHost& host, Display& display) {
  for (;;) {
    const std::vector<int> taken = signals.Wait();
    if (taken.empty()) return;
    for (const int sig : taken) {
      for (const int end : kEndSignals) {
        if (sig == end) host.RequestEnd();
      }
      display.OnSignal(sig);
    }
  }
}

}  // namespace

int RunThreaded(const RunOptions& options, RunStats& stats, const SystemEntry& system,
                const MakeDisplay& make) {
  ThreadedHost host(options.runFor, options.keys);
  if (options.replay) host.Replay(*options.replay);
  if (!options.journal.empty()) host.KeepJournal(JournalOf(options));
  std::unique_ptr<Display> display = make(host);
  Signals signals(display->MoreSignals());
  std::string error;
  if (!display->Open(error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  host.SetWake([&display] { display->Wake(); });

  std::thread signalThread(WatchSignals, std::ref(signals), std::ref(host), std::ref(*display));

  int status = 0;
  RunStats systemStats;
  std::atomic<bool> done{false};
  std::thread systemThread([&] {
    BlockSignals(signals.handled());
#ifdef __linux__
    // The system's sleeps are short (a few milliseconds a step): the default 50 us of timer
    // slack would slow its pace measurably.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    try {
      status = system(host, options, systemStats);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zentrova: %s\n", e.what());
      status = 1;
    }
    done.store(true);
    display->Wake();
  });
  display->Run(done);
  systemThread.join();
  signals.Interrupt();
  signalThread.join();
  display->Close();

  for (const std::string& message : host.ScriptErrors()) {
    std::fprintf(stderr, "zentrova: %s\n", message.c_str());
  }
  stats = systemStats;
  stats.frames = display->FramesPresented();
  return FinishJournal(options, host.KeptJournal(), host.ReplayDeparture(), status);
}

}  // namespace zentrova::hosts
