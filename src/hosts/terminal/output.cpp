/*
 * Keeps one buffer of terminal bytes and a position in it: Send appends the changes, Flush writes
 * until the terminal would block, and later Flush or Drain calls go on from that position. Start
 * must come before Send, which uses the writer made there. Beside that, standard output and error
 * are swapped for pipes, whose text is gathered in memory until GiveBackConsole restores the
 * streams and prints it.
 */
#include "hosts/terminal/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace zentrova::hosts {

namespace {
// What is printed: standard output, then standard error.
constexpr int kStreams[] = {STDOUT_FILENO, STDERR_FILENO};
}  // namespace

// The streams go back first, since that step still reads the pipes closed after it.
TerminalOutput::~TerminalOutput() {
  GiveBackConsole();
  for (Captured& stream : captured_) {
    for (const int fd : stream.pipe)
      if (fd >= 0) close(fd);
  }
}

bool TerminalOutput::CaptureConsole(std::string& error) {
  // Both pipes are made before a stream is redirected, so a failure returns with the streams
  // untouched; the destructor closes a pipe already made.
  for (Captured& stream : captured_) {
    if (pipe(stream.pipe) != 0) {
      error = std::string("cannot take the terminal: ") + std::strerror(errno);
      return false;
    }
    // The system's console writes block rather than lose text while the display is busy.
    SetNonBlocking(stream.pipe[0]);
  }
  // Text already buffered belongs to the real streams; unflushed, it would end up in the pipes.
  std::fflush(stdout);
  std::fflush(stderr);
  for (size_t i = 0; i < std::size(kStreams); ++i) {
    captured_[i].saved = dup(kStreams[i]);
    dup2(captured_[i].pipe[1], kStreams[i]);
  }
  return true;
}

void TerminalOutput::ReadConsole() {
  char buffer[4096];
  for (Captured& stream : captured_) {
    ssize_t n;
    // An empty pipe ends the loop with EAGAIN, which is why the read ends are non-blocking.
    while ((n = read(stream.pipe[0], buffer, sizeof buffer)) > 0) {
      stream.held.append(buffer, static_cast<size_t>(n));
    }
  }
}

void TerminalOutput::GiveBackConsole(int64_t micros) {
  if (captured_[0].saved < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  ReadConsole();
  for (size_t i = 0; i < std::size(kStreams); ++i) {
    Captured& stream = captured_[i];
    dup2(stream.saved, kStreams[i]);
    close(stream.saved);
    stream.saved = -1;
    WriteAllWithin(kStreams[i], stream.held.data(), stream.held.size(), micros);
    stream.held.clear();
  }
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
    // Rounded up to whole milliseconds: 1 microsecond left waits 1 ms, where a timeout of 0 would
    // make the loop spin.
    poll(&fd, 1, static_cast<int>((left + 999) / 1000));
    Flush();
  }
}

void TerminalOutput::Drop() {
  pending_.clear();
  pendingAt_ = 0;
}

}  // namespace zentrova::hosts
