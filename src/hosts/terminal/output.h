#pragma once
// What goes to the terminal: one frame in flight at most, written as far as the terminal takes
// it without waiting; and what the system prints on its console meanwhile, held back until the
// terminal is on its own screen again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/shared/threaded_host.h"
#include "hosts/terminal/colors.h"
#include "hosts/terminal/screen.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/session.h"

namespace zentrova::hosts {

class TerminalOutput {
 public:
  explicit TerminalOutput(ThreadedHost& host) : host_(host) {}
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Standard output and standard error become pipes, so that what the system prints (the
  // farewell line, a save that failed) waits until the terminal is back on its own screen.
  // False with a message without a pipe.
  bool CaptureConsole(std::string& error);
  // Readable while the system's console text waits in the pipe: for the display's poll().
  int consoleFd() const { return captured_[0].pipe[0]; }
  // The same for what the system writes on standard error (a save that failed).
  int errorsFd() const { return captured_[1].pipe[0]; }
  void ReadConsole();
  // The streams back, and on them what the system printed meanwhile, as far as they
  // takes it within `micros`. Again, nothing.
  void GiveBackConsole(int64_t micros = kTerminalWriteMicros);

  // Frames go to `fd` in these colours, inside synchronized updates where the terminal has them.
  void Start(int fd, ColorDepth depth, bool synchronized);
  // Writes what turns the screen shown into `next`, then `overlay`, as far as the terminal
  // takes it now; the rest is in flight.
  void Send(const TermScreen& next, std::string_view overlay);
  // More of the frame in flight, as far as the terminal takes it now.
  void Flush();
  // Waits for the frame in flight up to `micros`.
  void Drain(int64_t micros);
  // The frame in flight is given up.
  void Drop();
  // The terminal hung up: nothing more is written.
  void Gone() { gone_ = true; }
  // A write found the terminal gone (EIO, a closed pipe), not only told so.
  bool failed() const { return failed_; }
  // The terminal's contents are no longer known: the next frame is written whole.
  void Forget() { writer_->Forget(); }

  bool busy() const { return !pending_.empty(); }
  bool gone() const { return gone_; }
  int fd() const { return fd_; }
  uint64_t frames() const { return frames_; }

 private:
  ThreadedHost& host_;
  int fd_ = -1;
  std::unique_ptr<ScreenWriter> writer_;
  std::string pending_;  // the frame in flight
  size_t pendingAt_ = 0;
  bool gone_ = false;
  bool failed_ = false;
  uint64_t frames_ = 0;
  // Standard output and standard error while the terminal is ours.
  struct Captured {
    int pipe[2] = {-1, -1};
    int saved = -1;  // the stream itself
    std::string held;
  };
  Captured captured_[2];
};

}  // namespace zentrova::hosts
