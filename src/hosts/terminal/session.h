#pragma once
// Taking the terminal and giving it back: raw input, the alternate screen, the size, a stop and a
// continue. A fatal signal's handler gives it back too, from what is kept in statics: one session
// at a time in a process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrova::hosts {

// What a write to the terminal may wait for it to read, at most: one that never reads again
// (suspended, its window frozen) must not hold the run.
inline constexpr int64_t kTerminalWriteMicros = 250'000;

// Writes `data` to `fd` as far as it takes it within `micros`, again after a signal; true when
// all of it went. The descriptor's flags are as they were afterwards. Async-signal-safe.
bool WriteAllWithin(int fd, const char* data, size_t length, int64_t micros);

class TerminalSession {
 public:
  TerminalSession() = default;
  ~TerminalSession() { Give(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Saves the terminal's modes and gives the screen a descriptor of its own (standard output may
  // become another file afterwards). False with a message when standard input and output are
  // not a terminal.
  bool Take(std::string& error);
  // The handlers for fatal signals, then raw input (Ctrl+C, Ctrl+Z and Ctrl+\ stay signals), the
  // alternate screen without a cursor, Alt as an ESC prefix.
  void Enter();
  // What the terminal's capabilities add, once they are known: `enter` is written now and on
  // each return; `leave` on the way out, before the pen, the cursor and the screen are put back.
  void AddModes(std::string enter, std::string_view leave);
  // The modes, the handlers and the descriptor given back, what restores the screen written
  // within `micros`; again, nothing.
  void Give(int64_t micros = kTerminalWriteMicros);
  // Ctrl+Z: the terminal given back, stopped until SIGCONT, then taken again at its new size.
  void Stop();
  // SIGCONT. True when another stopped us and the modes were taken again: the screen is lost.
  bool Continued();
  // SIGWINCH.
  void ReadSize();

  bool taken() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The text area's size in pixels as the terminal gives it; 0 where it does not.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  const std::string& term() const { return term_; }

 private:
  int fd_ = -1;
  std::string term_;
  std::string enter_;  // what the capabilities add
  int columns_ = 80;
  int rows_ = 24;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  bool selfStopped_ = false;  // the SIGCONT to come ends our own stop, already taken back
};

void SetNonBlocking(int fd);

}  // namespace zentrova::hosts
