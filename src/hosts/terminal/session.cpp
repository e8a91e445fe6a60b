#include "hosts/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hosts/terminal/capabilities.h"

namespace zentrova::hosts {

namespace {

// What the fatal signals' handler needs. A handler can reach nothing but statics, so this is the
// one piece of the terminal host that is not in an object: set before the handler is installed,
// only the `entered` flag changes afterwards.
struct SignalShared {
  int terminalFd = -1;
  char restore[160] = {};
  size_t restoreLength = 0;
  termios saved{};
  int savedFlags = 0;       // of the terminal's descriptor
  int savedInputFlags = 0;  // of standard input, which may be another open file
  volatile sig_atomic_t entered = 0;
};
SignalShared gShared;

// Async-signal-safe: fcntl, write, poll, clock_gettime and tcsetattr only.
void RestoreTerminal(int64_t micros) {
  if (!gShared.entered) return;
  gShared.entered = 0;
  // The shell may have taken the terminal already (it saw the rest of a job stop): give it
  // back all the same instead of being stopped halfway by SIGTTOU.
  const auto ttou = signal(SIGTTOU, SIG_IGN);
  fcntl(gShared.terminalFd, F_SETFL, gShared.savedFlags);
  fcntl(STDIN_FILENO, F_SETFL, gShared.savedInputFlags);
  const bool written =
      WriteAllWithin(gShared.terminalFd, gShared.restore, gShared.restoreLength, micros);
  // Waiting for a terminal that does not read to drain would never end.
  tcsetattr(STDIN_FILENO, written ? TCSADRAIN : TCSANOW, &gShared.saved);
  signal(SIGTTOU, ttou);
}

// A fault or an abort: the terminal back first, then the death the signal meant.
void OnFatal(int sig) {
  RestoreTerminal(kTerminalWriteMicros);
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr int kFatalSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatal;
  action.sa_flags = SA_RESETHAND;
  for (const int sig : kFatalSignals) sigaction(sig, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

void RemoveHandlers() {
  for (const int sig : kFatalSignals) signal(sig, SIG_DFL);
}

void EnterModes(const std::string& term, const std::string& more) {
  termios raw = gShared.saved;
  // Raw input, but Ctrl+C, Ctrl+Z and Ctrl+\ stay signals.
  raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  fcntl(STDIN_FILENO, F_SETFL, gShared.savedInputFlags | O_NONBLOCK);
  // The alternate screen, no cursor; Alt as an ESC prefix (xterm's meta mode otherwise sets the
  // eighth bit, and every Alt command would be lost), saved to be put back.
  std::string enter = "\x1b[?1049h\x1b[?25l";
  if (!IsLinuxConsole(term)) enter += "\x1b[?1036s\x1b[?1036h";
  enter += more;
  SetNonBlocking(gShared.terminalFd);
  WriteAllWithin(gShared.terminalFd, enter.data(), enter.size(), kTerminalWriteMicros);
  gShared.entered = 1;
}

}  // namespace

namespace {
int64_t MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}
}  // namespace

bool WriteAllWithin(int fd, const char* data, size_t length, int64_t micros) {
  const int64_t until = MonotonicMicros() + micros;
  // Without waiting in write itself: a blocking write waits for all of it, without a bound.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) break;  // gone (EIO after a hang-up): nothing more goes there
    const int64_t left = until - MonotonicMicros();
    if (left <= 0) break;
    pollfd ready{fd, POLLOUT, 0};
    if (poll(&ready, 1, static_cast<int>((left + 999) / 1000)) < 0 && errno != EINTR) break;
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return length == 0;
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool TerminalSession::Take(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal host needs standard input and output on a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &gShared.saved) != 0) {
    error = std::string("cannot take the terminal: ") + std::strerror(errno);
    return false;
  }
  fd_ = dup(STDOUT_FILENO);
  gShared.terminalFd = fd_;
  gShared.savedFlags = fcntl(fd_, F_GETFL);
  gShared.savedInputFlags = fcntl(STDIN_FILENO, F_GETFL);
  const char* term = std::getenv("TERM");
  term_ = term ? term : "";
  ReadSize();
  return true;
}

void TerminalSession::Enter() {
  InstallHandlers();
  EnterModes(term_, enter_);
}

void TerminalSession::AddModes(std::string enter, std::string_view leave) {
  WriteAllWithin(fd_, enter.data(), enter.size(), kTerminalWriteMicros);
  enter_ = std::move(enter);
  // What the way out writes, from a signal handler too: a CAN first, which ends any escape
  // sequence that a signal cut short, so none of what follows is taken as part of it.
  std::string restore = "\x18\x1b[?2026l";
  restore += leave;
  restore += "\x1b[0m";
  if (!IsLinuxConsole(term_)) restore += "\x1b[?1036r";
  restore += "\x1b[?25h\x1b[?1049l";
  gShared.restoreLength = std::min(restore.size(), sizeof gShared.restore);
  std::memcpy(gShared.restore, restore.data(), gShared.restoreLength);
}

void TerminalSession::Give(int64_t micros) {
  if (fd_ < 0) return;
  RestoreTerminal(micros);
  RemoveHandlers();
  close(fd_);
  fd_ = -1;
}

void TerminalSession::Stop() {
  RestoreTerminal(kTerminalWriteMicros);
  // Stopped here; SIGCONT goes on.
  kill(getpid(), SIGSTOP);
  selfStopped_ = true;
  ReadSize();
  EnterModes(term_, enter_);
}

bool TerminalSession::Continued() {
  // Stopped by someone else: the shell may have had the terminal meanwhile.
  if (selfStopped_) {
    selfStopped_ = false;
    return false;
  }
  if (!gShared.entered) return false;
  EnterModes(term_, enter_);
  return true;
}

void TerminalSession::ReadSize() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    pixelWidth_ = size.ws_xpixel;
    pixelHeight_ = size.ws_ypixel;
  }
}

}  // namespace zentrova::hosts
