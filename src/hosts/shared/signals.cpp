#include "hosts/shared/signals.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace zentrova::hosts {

namespace {

volatile std::sig_atomic_t ended = 0;

#ifdef _WIN32

// What the console's handler thread and Wait share.
struct Heard {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> signals;
  bool interrupted = false;
  bool live = false;
};
Heard heard;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const bool end =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (!end && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  std::unique_lock<std::mutex> hold(heard.lock);
  ended = 1;
  heard.signals.push_back(end ? SIGTERM : SIGINT);
  heard.changed.notify_all();
  // The process ends when this returns from a closing event: give the run its time to save.
  if (end) {
    heard.changed.wait_for(hold, std::chrono::seconds(4), [] { return !heard.live; });
  }
  return TRUE;
}

}  // namespace

Signals::Signals(std::span<const int> more) {
  handled_.assign(std::begin(kEndSignals), std::end(kEndSignals));
  handled_.insert(handled_.end(), more.begin(), more.end());
  {
    const std::lock_guard<std::mutex> hold(heard.lock);
    heard.signals.clear();
    heard.interrupted = false;
    heard.live = true;
  }
  ended = 0;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

Signals::~Signals() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  const std::lock_guard<std::mutex> hold(heard.lock);
  heard.live = false;
  heard.changed.notify_all();
  ended = 0;
}

std::vector<int> Signals::Wait() {
  std::unique_lock<std::mutex> hold(heard.lock);
  heard.changed.wait(hold, [] { return heard.interrupted || !heard.signals.empty(); });
  if (heard.interrupted) return {};
  std::vector<int> taken;
  taken.swap(heard.signals);
  return taken;
}

void Signals::Interrupt() {
  const std::lock_guard<std::mutex> hold(heard.lock);
  heard.interrupted = true;
  heard.changed.notify_all();
}

#else

bool IsEndSignal(int sig) {
  return std::find(std::begin(kEndSignals), std::end(kEndSignals), sig) != std::end(kEndSignals);
}

// What the handler reaches: set before it is installed, only `ended` changes afterwards.
int pipeRead = -1;
int pipeWrite = -1;

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (IsEndSignal(sig)) ended = 1;
  const char byte = static_cast<char>(sig);
  if (write(pipeWrite, &byte, 1) < 0) {
    // The pipe is full of signals not yet taken: this one is as good as taken.
  }
  errno = savedErrno;
}

void NonBlockingPipe(int ends[2]) {
  if (pipe(ends) != 0) throw std::runtime_error("no pipe for the signals");
  for (int i = 0; i < 2; ++i) {
    fcntl(ends[i], F_SETFL, fcntl(ends[i], F_GETFL) | O_NONBLOCK);
    fcntl(ends[i], F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

Signals::Signals(std::span<const int> more) {
  int ends[2];
  NonBlockingPipe(ends);
  NonBlockingPipe(interrupt_);
  pipeRead = ends[0];
  pipeWrite = ends[1];
  ended = 0;
  handled_.assign(std::begin(kEndSignals), std::end(kEndSignals));
  handled_.insert(handled_.end(), more.begin(), more.end());
  previous_.resize(handled_.size());
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < handled_.size(); ++i) sigaction(handled_[i], &action, &previous_[i]);
}

Signals::~Signals() {
  for (size_t i = 0; i < handled_.size(); ++i) sigaction(handled_[i], &previous_[i], nullptr);
  close(pipeRead);
  close(pipeWrite);
  close(interrupt_[0]);
  close(interrupt_[1]);
  pipeRead = pipeWrite = -1;
  ended = 0;
}

std::vector<int> Signals::Wait() {
  std::vector<int> taken;
  for (;;) {
    pollfd fds[2] = {{pipeRead, POLLIN, 0}, {interrupt_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return {};
    char bytes[16];
    ssize_t n;
    while ((n = read(pipeRead, bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < n; ++i) taken.push_back(static_cast<unsigned char>(bytes[i]));
    }
    if (!taken.empty()) return taken;
  }
}

void Signals::Interrupt() {
  const char byte = 0;
  if (write(interrupt_[1], &byte, 1) < 0) {
    // Full: an interrupt is already waiting.
  }
}

#endif

bool EndSignalled() {
  return ended != 0;
}

}  // namespace zentrova::hosts
