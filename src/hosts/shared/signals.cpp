#include "hosts/shared/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace zentrova::hosts {

namespace {

// What the handler reaches: set before it is installed, only `ended` changes afterwards.
int pipeRead = -1;
int pipeWrite = -1;
volatile std::sig_atomic_t ended = 0;

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (std::find(std::begin(kEndSignals), std::end(kEndSignals), sig) != std::end(kEndSignals)) {
    ended = 1;
  }
  const char byte = static_cast<char>(sig);
  if (write(pipeWrite, &byte, 1) < 0) {
    // The pipe is full of signals not yet taken: this one is as good as taken.
  }
  errno = savedErrno;
}

}  // namespace

Signals::Signals(std::span<const int> more) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("no pipe for the signals");
  for (const int fd : ends) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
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
  pipeRead = pipeWrite = -1;
  ended = 0;
}

int Signals::fd() const {
  return pipeRead;
}

std::vector<int> Signals::Take() {
  std::vector<int> taken;
  char bytes[16];
  ssize_t n;
  while ((n = read(pipeRead, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) taken.push_back(static_cast<unsigned char>(bytes[i]));
  }
  return taken;
}

bool EndSignalled() {
  return ended != 0;
}

}  // namespace zentrova::hosts
