#include "hosts/terminal/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zentrova::hosts {

TerminalOutput::~TerminalOutput() {
  GiveBackConsole();
  for (const int fd : consolePipe_)
    if (fd >= 0) close(fd);
}

bool TerminalOutput::CaptureConsole(std::string& error) {
  if (pipe(consolePipe_) != 0) {
    error = std::string("cannot take the terminal: ") + std::strerror(errno);
    return false;
  }
  // The system's console writes block rather than lose text while the display is busy.
  SetNonBlocking(consolePipe_[0]);
  savedStdout_ = dup(STDOUT_FILENO);
  std::fflush(stdout);
  dup2(consolePipe_[1], STDOUT_FILENO);
  return true;
}

void TerminalOutput::ReadConsole() {
  char buffer[4096];
  ssize_t n;
  while ((n = read(consolePipe_[0], buffer, sizeof buffer)) > 0) {
    console_.append(buffer, static_cast<size_t>(n));
  }
}

void TerminalOutput::GiveBackConsole(int64_t micros) {
  if (savedStdout_ < 0) return;
  std::fflush(stdout);
  ReadConsole();
  dup2(savedStdout_, STDOUT_FILENO);
  close(savedStdout_);
  savedStdout_ = -1;
  WriteAllWithin(STDOUT_FILENO, console_.data(), console_.size(), micros);
  console_.clear();
}

void TerminalOutput::Start(int fd, ColorDepth depth, bool synchronized) {
  fd_ = fd;
  writer_ = std::make_unique<ScreenWriter>(depth, synchronized);
}

void TerminalOutput::Send(const TermScreen& next, std::string_view overlay) {
  writer_->Write(next, pending_, overlay);
  if (!pending_.empty()) ++frames_;
  Flush();
}

void TerminalOutput::Flush() {
  while (!gone_ && pendingAt_ < pending_.size()) {
    const ssize_t n = write(fd_, pending_.data() + pendingAt_, pending_.size() - pendingAt_);
    if (n > 0) {
      pendingAt_ += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      gone_ = true;
      failed_ = true;
    }
  }
  Drop();
}

void TerminalOutput::Drain(int64_t micros) {
  const int64_t until = host_.RealMicros() + micros;
  while (!gone_ && pendingAt_ < pending_.size()) {
    const int64_t left = until - host_.RealMicros();
    if (left <= 0) break;
    pollfd fd{fd_, POLLOUT, 0};
    poll(&fd, 1, static_cast<int>((left + 999) / 1000));
    Flush();
  }
}

void TerminalOutput::Drop() {
  pending_.clear();
  pendingAt_ = 0;
}

}  // namespace zentrova::hosts
