#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/shared/key_script.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/run_threaded.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/shared/typematic.h"
#include "hosts/terminal/blitters.h"
#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/screen.h"
#include "hosts/terminal/screen_writer.h"

namespace zentrova::hosts {

namespace {

constexpr int64_t kRefreshMicros = 1'000'000 / 60;
// A lone ESC with nothing after it in this time is the Esc key.
constexpr int64_t kEscWaitMicros = 40'000;
// The terminal's answers to the start-up queries come within this time or not at all.
constexpr int64_t kQueryWaitMicros = 250'000;
// A frame in flight when the terminal is given back is finished within this time.
constexpr int64_t kDrainMicros = 500'000;
// A sleeping display still looks around this often.
constexpr int64_t kLongestSleepMicros = 250'000;
// kitty's flags: disambiguate, event types, all keys as escape codes, associated text.
constexpr int kKittyFlags = 1 | 2 | 8 | 16;

// What the signal handlers need. A handler can reach nothing but statics, so this is the one
// piece of the terminal host that is not in an object: set before any handler is installed,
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

void WriteAllBlocking(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // gone (EIO after a hang-up): nothing more to restore there
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: fcntl, write and tcsetattr only.
void RestoreTerminal() {
  if (!gShared.entered) return;
  gShared.entered = 0;
  // The shell may have taken the terminal already (it saw the rest of a job stop): give it
  // back all the same instead of being stopped halfway by SIGTTOU.
  const auto ttou = signal(SIGTTOU, SIG_IGN);
  fcntl(gShared.terminalFd, F_SETFL, gShared.savedFlags);
  fcntl(STDIN_FILENO, F_SETFL, gShared.savedInputFlags);
  WriteAllBlocking(gShared.terminalFd, gShared.restore, gShared.restoreLength);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gShared.saved);
  signal(SIGTTOU, ttou);
}

// A fault or an abort: the terminal back first, then the death the signal meant.
void OnFatal(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Taken in the display's loop beside the end signals: the terminal's own.
constexpr int kTerminalSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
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

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string EnvOr(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class Terminal : public Display {
 public:
  // endAtKey: the screensaver role, where any key ends the run.
  Terminal(ThreadedHost& host, bool endAtKey) : host_(host), endAtKey_(endAtKey) {}
  ~Terminal();

  // Takes the terminal: raw input, the alternate screen, the queries. False with a message
  // when standard input and output are not a terminal.
  bool Open(std::string& error) override;
  void Run(const std::atomic<bool>& systemDone) override;
  // Gives the terminal back (finishing a frame in flight first) and writes what the system
  // printed on its console meanwhile.
  void Close() override;
  void Wake() override {
    const char byte = 'w';
    if (write(wakePipe_[1], &byte, 1) < 0) {
      // Full: the display is awake already.
    }
  }
  uint64_t FramesPresented() const override { return frames_; }
  std::span<const int> MoreSignals() const override { return kTerminalSignals; }
  // The loop takes it from the pipe, with the terminal in hand.
  void OnSignal(int sig) override {
    const char byte = static_cast<char>(sig);
    if (write(signalPipe_[1], &byte, 1) < 0) {
      // Full of signals not yet handled: this one is as good as handled.
    }
  }

 private:
  void EnterModes();
  void LeaveModes();
  void Query();
  void ReadSize();
  void HandleSignal(int sig);
  void Suspend();
  void ReadInput();
  void HandleKeys(Decoded& decoded);
  void Flush();
  void Drain(int64_t micros);
  void DrainConsole();
  void Refresh(int64_t now);

  ThreadedHost& host_;
  const bool endAtKey_;
  int terminalFd_ = -1;
  int savedStdout_ = -1;
  int signalPipe_[2] = {-1, -1};
  int wakePipe_[2] = {-1, -1};
  int consolePipe_[2] = {-1, -1};
  std::string console_;
  std::string term_;
  TerminalTraits traits_;
  const Blitter* blitter_ = &ChooseBlitter({});
  std::unique_ptr<ScreenWriter> writer_;
  int columns_ = 80;
  int rows_ = 24;

  KeyDecoder decoder_;
  int64_t escDeadline_ = INT64_MAX;
  Decoded typedAhead_;
  Typematic typematic_;

  std::unique_ptr<pc::Frame> frame_ = std::make_unique<pc::Frame>();
  std::unique_ptr<pc::Frame> incoming_ = std::make_unique<pc::Frame>();
  TermScreen next_;
  KittyImage picture_;
  std::string overlay_;
  bool haveFrame_ = false;
  bool dirty_ = true;
  bool blinks_ = false;
  BlinkPhase phase_;
  std::string pending_;  // the frame in flight
  size_t pendingAt_ = 0;
  bool gone_ = false;         // the terminal hung up
  bool selfStopped_ = false;  // the SIGCONT to come ends our own stop, already taken back
  uint64_t frames_ = 0;
};

Terminal::~Terminal() {
  Close();
  for (int* pipe : {signalPipe_, wakePipe_, consolePipe_}) {
    for (int i = 0; i < 2; ++i)
      if (pipe[i] >= 0) close(pipe[i]);
  }
}

bool Terminal::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal host needs standard input and output on a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &gShared.saved) != 0 || pipe(signalPipe_) != 0 ||
      pipe(wakePipe_) != 0 || pipe(consolePipe_) != 0) {
    error = std::string("cannot take the terminal: ") + std::strerror(errno);
    return false;
  }
  for (int* p : {signalPipe_, wakePipe_}) {
    SetNonBlocking(p[0]);
    SetNonBlocking(p[1]);
  }
  // The system's console writes block rather than lose text while the display is busy.
  SetNonBlocking(consolePipe_[0]);
  // The screen gets its own descriptor; standard output becomes a pipe, so that what the system
  // prints on its console (the farewell line) waits until the terminal is back on its own screen.
  terminalFd_ = dup(STDOUT_FILENO);
  savedStdout_ = dup(STDOUT_FILENO);
  std::fflush(stdout);
  dup2(consolePipe_[1], STDOUT_FILENO);
  gShared.terminalFd = terminalFd_;
  gShared.savedFlags = fcntl(terminalFd_, F_GETFL);
  gShared.savedInputFlags = fcntl(STDIN_FILENO, F_GETFL);
  term_ = EnvOr("TERM");
  ReadSize();
  InstallHandlers();
  EnterModes();
  if (!IsLinuxConsole(term_)) Query();
  traits_ = DecideTraits(term_, EnvOr("COLORTERM"), typedAhead_.replies);
  blitter_ = &ChooseBlitter(traits_);
  if (traits_.kittyKeyboard) {
    const std::string push = "\x1b[>" + std::to_string(kKittyFlags) + "u";
    WriteAllBlocking(terminalFd_, push.data(), push.size());
  }
  // What the way out writes, from a signal handler too: a CAN first, which ends any escape
  // sequence that a signal cut short, so none of what follows is taken as part of it.
  std::string restore = "\x18\x1b[?2026l";
  if (traits_.kittyKeyboard) restore += "\x1b[<u";
  restore += blitter_->leave;
  restore += "\x1b[0m";
  if (!IsLinuxConsole(term_)) restore += "\x1b[?1036r";
  restore += "\x1b[?25h\x1b[?1049l";
  gShared.restoreLength = std::min(restore.size(), sizeof gShared.restore);
  std::memcpy(gShared.restore, restore.data(), gShared.restoreLength);
  writer_ = std::make_unique<ScreenWriter>(traits_.depth, traits_.synchronized);
  SetNonBlocking(terminalFd_);
  SetNonBlocking(STDIN_FILENO);
  HandleKeys(typedAhead_);
  return true;
}

void Terminal::EnterModes() {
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
  if (!IsLinuxConsole(term_)) enter += "\x1b[?1036s\x1b[?1036h";
  if (traits_.kittyKeyboard) enter += "\x1b[>" + std::to_string(kKittyFlags) + "u";
  fcntl(terminalFd_, F_SETFL, gShared.savedFlags);
  WriteAllBlocking(terminalFd_, enter.data(), enter.size());
  gShared.entered = 1;
  SetNonBlocking(terminalFd_);
}

void Terminal::LeaveModes() {
  RestoreTerminal();
}

void Terminal::Query() {
  WriteAllBlocking(terminalFd_, kQueries.data(), kQueries.size());
  const int64_t until = host_.Micros() + kQueryWaitMicros;
  while (true) {
    for (const std::string& reply : typedAhead_.replies)
      if (IsPrimaryAttributes(reply)) return;
    const int64_t left = until - host_.Micros();
    if (left <= 0) return;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>((left + 999) / 1000)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), typedAhead_);
  }
}

void Terminal::ReadSize() {
  winsize size{};
  if (ioctl(terminalFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

void Terminal::Close() {
  if (terminalFd_ < 0) return;
  Drain(kDrainMicros);
  LeaveModes();
  RemoveHandlers();
  std::fflush(stdout);
  DrainConsole();
  dup2(savedStdout_, STDOUT_FILENO);
  close(savedStdout_);
  close(terminalFd_);
  terminalFd_ = -1;
  WriteAllBlocking(STDOUT_FILENO, console_.data(), console_.size());
  console_.clear();
}

void Terminal::Flush() {
  while (!gone_ && pendingAt_ < pending_.size()) {
    const ssize_t n =
        write(terminalFd_, pending_.data() + pendingAt_, pending_.size() - pendingAt_);
    if (n > 0) {
      pendingAt_ += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      gone_ = true;
    }
  }
  pending_.clear();
  pendingAt_ = 0;
}

void Terminal::Drain(int64_t micros) {
  const int64_t until = host_.Micros() + micros;
  while (!gone_ && pendingAt_ < pending_.size()) {
    const int64_t left = until - host_.Micros();
    if (left <= 0) break;
    pollfd fd{terminalFd_, POLLOUT, 0};
    poll(&fd, 1, static_cast<int>((left + 999) / 1000));
    Flush();
  }
}

void Terminal::DrainConsole() {
  char buffer[4096];
  ssize_t n;
  while ((n = read(consolePipe_[0], buffer, sizeof buffer)) > 0) {
    console_.append(buffer, static_cast<size_t>(n));
  }
}

void Terminal::Suspend() {
  Drain(kDrainMicros);
  pending_.clear();
  pendingAt_ = 0;
  typematic_.ReleaseAll();
  LeaveModes();
  // Stopped here; SIGCONT goes on.
  kill(getpid(), SIGSTOP);
  selfStopped_ = true;
  ReadSize();
  EnterModes();
  writer_->Forget();
  picture_.Forget();
  dirty_ = true;
}

void Terminal::HandleSignal(int sig) {
  switch (sig) {
    case SIGHUP:
      gone_ = true;
      pending_.clear();
      pendingAt_ = 0;
      host_.RequestEnd();
      break;
    case SIGINT:
    case SIGTERM:
      // Ends the run as Esc at the top level does: configuration saved, farewell line.
      host_.RequestEnd();
      break;
    case SIGTSTP:
      Suspend();
      break;
    case SIGCONT:
      // Stopped by someone else: the shell may have had the terminal meanwhile.
      if (selfStopped_) {
        selfStopped_ = false;
      } else if (gShared.entered) {
        EnterModes();
        writer_->Forget();
        picture_.Forget();
        dirty_ = true;
      }
      break;
    case SIGWINCH:
      ReadSize();
      writer_->Forget();
      picture_.Forget();
      dirty_ = true;
      break;
    default:
      break;
  }
}

void Terminal::HandleKeys(Decoded& decoded) {
  const int64_t now = host_.Micros();
  for (const TermKey& key : decoded.keys) {
    if (endAtKey_) {
      if (key.event != TermKey::Event::kRelease) host_.RequestEnd();
      continue;
    }
    if (traits_.kittyKeyboard) {
      // kitty reports Ctrl+C and Ctrl+Z as keys: they stay the signals they are elsewhere.
      if (key.event == TermKey::Event::kPress && key.pair.character == 3 && key.pair.scan == 46) {
        kill(getpid(), SIGINT);
        continue;
      }
      if (key.event == TermKey::Event::kPress && key.pair.character == 26 && key.pair.scan == 44) {
        kill(getpid(), SIGTSTP);
        continue;
      }
      // The terminal's repeats are not the PC's: the typematic repeats from the press.
      if (key.event == TermKey::Event::kRelease) {
        typematic_.Release(static_cast<int>(key.key));
        continue;
      }
      if (key.event == TermKey::Event::kRepeat) continue;
      typematic_.Press(static_cast<int>(key.key), key.pair, now);
    }
    host_.PushKey(key.pair);
  }
  decoded.keys.clear();
  decoded.replies.clear();
}

void Terminal::ReadInput() {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      // End of input or an error: the terminal is gone.
      gone_ = true;
      host_.RequestEnd();
      break;
    }
    Decoded decoded;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), decoded);
    HandleKeys(decoded);
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  // Only a lone ESC at the end of what came waits; the deadline runs from its arrival.
  if (!decoder_.Waiting()) {
    escDeadline_ = INT64_MAX;
  } else if (escDeadline_ == INT64_MAX) {
    escDeadline_ = host_.Micros() + kEscWaitMicros;
  }
}

void Terminal::Refresh(int64_t now) {
  if (host_.TakeFrame(incoming_) && (!haveFrame_ || !(*incoming_ == *frame_))) {
    std::swap(incoming_, frame_);
    haveFrame_ = true;
    blinks_ = DependsOnBlink(*frame_);
    dirty_ = true;
  }
  if (blinks_ && BlinkPhaseAt(now) != phase_) dirty_ = true;
  // One frame in flight at most: a slow terminal gets the newest frame when it is ready again.
  if (dirty_ && haveFrame_ && !gone_ && pending_.empty()) {
    phase_ = BlinkPhaseAt(now);
    overlay_.clear();
    BlitTarget target{next_, picture_, overlay_};
    ComposeFrame(*frame_, phase_, traits_.depth, *blitter_, columns_, rows_, target);
    writer_->Write(next_, pending_, overlay_);
    if (!pending_.empty()) ++frames_;
    dirty_ = false;
    Flush();
  }
  host_.RequestFrame();
}

void Terminal::Run(const std::atomic<bool>& systemDone) {
  int64_t nextRefresh = host_.Micros();
  while (!systemDone.load()) {
    int64_t now = host_.Micros();
    if (now >= escDeadline_) {
      Decoded decoded;
      decoder_.Expire(decoded);
      HandleKeys(decoded);
      escDeadline_ = INT64_MAX;
    }
    const int delay = host_.TypematicDelayMs();
    const int rate = host_.TypematicRate();
    for (int n = typematic_.Due(now, delay, rate); n > 0; --n) host_.PushKey(typematic_.pair());
    if (now >= nextRefresh) {
      Refresh(now);
      nextRefresh += kRefreshMicros;
      if (nextRefresh <= now) nextRefresh = now + kRefreshMicros;
    }

    int64_t wakeAt = std::min(escDeadline_, typematic_.NextDue(delay, rate));
    if (blinks_) wakeAt = std::min(wakeAt, NextBlinkChange(now));
    // While the PC stands still in a long wait nothing changes but the blink phase.
    const bool sleep = !dirty_ && pending_.empty() && host_.MaySleep();
    if (!sleep) wakeAt = std::min(wakeAt, nextRefresh);
    now = host_.Micros();
    const int64_t waitMicros = std::clamp<int64_t>(wakeAt - now, 0, kLongestSleepMicros);
    pollfd fds[5] = {{STDIN_FILENO, POLLIN, 0},
                     {signalPipe_[0], POLLIN, 0},
                     {wakePipe_[0], POLLIN, 0},
                     {consolePipe_[0], POLLIN, 0},
                     {terminalFd_, static_cast<short>(pending_.empty() ? 0 : POLLOUT), 0}};
    const int ready = poll(fds, gone_ ? 4 : 5, static_cast<int>((waitMicros + 999) / 1000));
    if (sleep) host_.Awake();
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) {
      char signals[16];
      const ssize_t n = read(signalPipe_[0], signals, sizeof signals);
      for (ssize_t i = 0; i < n; ++i) HandleSignal(signals[i]);
    }
    if (fds[2].revents & POLLIN) {
      char bytes[64];
      while (read(wakePipe_[0], bytes, sizeof bytes) > 0) {
      }
    }
    if (fds[3].revents & POLLIN) DrainConsole();
    if (!gone_ && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput();
    if (fds[4].revents & (POLLOUT | POLLERR | POLLHUP)) {
      Flush();
      // The frame that waited for this one goes out at once.
      if (pending_.empty() && dirty_) nextRefresh = host_.Micros();
    }
    if (dirty_ && pending_.empty()) nextRefresh = std::min(nextRefresh, host_.Micros());
  }
}

}  // namespace

bool TerminalAvailable() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int RunTerminal(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  return RunThreaded(options, stats, system, [&options](ThreadedHost& host) {
    return std::make_unique<Terminal>(host, options.ScreensaverRole());
  });
}

}  // namespace zentrova::hosts
