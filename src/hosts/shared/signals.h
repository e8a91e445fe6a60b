#pragma once
// The one way a front-end hears signals: SIGINT, SIGTERM and SIGHUP end the run as Esc at the top
// level does (the configuration saved, a recording closed, the farewell line); a front-end may ask
// for more (the terminal: SIGTSTP, SIGCONT, SIGWINCH). A handler only raises a flag and writes the
// signal's number into a pipe, so every front-end takes its signals in its own loop, at leisure.
// On Windows the console's events stand in for them: Ctrl+C and Ctrl+Break as SIGINT, closing the
// console, logging off and shutting down as SIGTERM.

#include <csignal>
#include <span>
#include <vector>

namespace zentrova::hosts {

// The signals that end a run.
#ifdef _WIN32
inline constexpr int kEndSignals[] = {SIGINT, SIGTERM};
#else
inline constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

// Installs the handlers while it lives; one at a time in a process (a handler reaches only
// statics). The previous handlers come back when it goes.
class Signals {
 public:
  explicit Signals(std::span<const int> more = {});
  ~Signals();
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // The signals that came since the last call, oldest first, waiting for one when none has; empty
  // once Interrupt was called.
  std::vector<int> Wait();
  // Ends every Wait, now and later; from any thread.
  void Interrupt();
  // The signals handled, the end signals first: for a thread that must not be interrupted.
  std::span<const int> handled() const { return handled_; }

 private:
  std::vector<int> handled_;
#ifndef _WIN32
  std::vector<struct sigaction> previous_;
  int interrupt_[2] = {-1, -1};
#endif
};

// True from the first end signal on while a Signals lives: cheap enough for a hot loop.
bool EndSignalled();

}  // namespace zentrova::hosts
