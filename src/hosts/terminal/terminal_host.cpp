#include "hosts/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "hosts/shared/picture.h"
#include "hosts/shared/run_threaded.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/terminal/blitters.h"
#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/input.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/output.h"
#include "hosts/terminal/screen.h"
#include "hosts/terminal/session.h"
#include "hosts/terminal/terminal_options.h"

namespace zentrova::hosts {

namespace {

// The terminal's answers to the start-up queries come within this time or not at all.
constexpr int64_t kQueryWaitMicros = 250'000;
// The way out waits this long at most for a terminal that does not read: a frame in flight is
// finished within the first time, what restores the screen written within the second, the
// system's console text within the third; then it is given up.
constexpr int64_t kDrainMicros = 250'000;
constexpr int64_t kRestoreMicros = 200'000;
constexpr int64_t kConsoleMicros = 50'000;
// A sleeping display still looks around this often.
constexpr int64_t kLongestSleepMicros = 250'000;
// How long a refresh waits for the PC's batch up to it: a batch takes well under a millisecond.
constexpr int64_t kBatchWaitMicros = 4'000;

// Taken in the display's loop beside the end signals: the terminal's own.
constexpr int kTerminalSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// The terminal as the display: the session, the input and the output tied together by one poll
// loop, and the frames composed by the blitter the terminal's capabilities chose.
class Terminal : public Display {
 public:
  Terminal(ThreadedHost& host, const RunOptions& options, bool& lost)
      : host_(host),
        lost_(lost),
        refreshMicros_(1'000'000 / std::max(options.terminalFps, 1)),
        colors_(ColorsAskedFor(options)),
        input_(host, options.ScreensaverRole()),
        output_(host) {}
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
  uint64_t FramesPresented() const override { return output_.frames(); }
  std::span<const int> MoreSignals() const override { return kTerminalSignals; }
  // The loop takes it from the pipe, with the terminal in hand.
  void OnSignal(int sig) override {
    const char byte = static_cast<char>(sig);
    if (write(signalPipe_[1], &byte, 1) < 0) {
      // Full of signals not yet handled: this one is as good as handled.
    }
  }

 private:
  void HandleSignal(int sig);
  void Suspend();
  // The screen shown is no longer known: the next frame is written whole.
  void Repaint();
  // The refresh scheduled at `refresh`, made at `now`.
  void Refresh(int64_t refresh, int64_t now);
  // The terminal itself is gone (its pty closed), not only a signal that says so.
  bool HungUp() const;

  ThreadedHost& host_;
  bool& lost_;                              // the terminal went away: the run ends with status 1
  const int64_t refreshMicros_;             // --terminal-fps
  const std::optional<ColorDepth> colors_;  // --colors
  TerminalSession session_;
  TerminalInput input_;
  TerminalOutput output_;
  int signalPipe_[2] = {-1, -1};
  int wakePipe_[2] = {-1, -1};
  TerminalTraits traits_;
  const Blitter* blitter_ = &ChooseBlitter({});

  std::unique_ptr<pc::Frame> frame_ = std::make_unique<pc::Frame>();
  std::unique_ptr<pc::Frame> incoming_ = std::make_unique<pc::Frame>();
  TermScreen next_;
  KittyImage picture_;
  std::string overlay_;
  bool haveFrame_ = false;
  bool dirty_ = true;
  bool blinks_ = false;
  BlinkPhase phase_;
};

Terminal::~Terminal() {
  Close();
  for (int* pipe : {signalPipe_, wakePipe_}) {
    for (int i = 0; i < 2; ++i)
      if (pipe[i] >= 0) close(pipe[i]);
  }
}

bool Terminal::Open(std::string& error) {
  if (!session_.Take(error)) return false;
  // The PC runs a refresh ahead at most and sleeps once in it.
  host_.SetRefreshPeriod(refreshMicros_);
  if (pipe(signalPipe_) != 0 || pipe(wakePipe_) != 0) {
    error = std::string("cannot take the terminal: ") + std::strerror(errno);
    return false;
  }
  for (int* p : {signalPipe_, wakePipe_}) {
    SetNonBlocking(p[0]);
    SetNonBlocking(p[1]);
  }
  if (!output_.CaptureConsole(error)) return false;
  session_.Enter();
  if (!IsLinuxConsole(session_.term())) {
    WriteAllWithin(session_.fd(), kQueries.data(), kQueries.size(), kTerminalWriteMicros);
    input_.AwaitReplies(kQueryWaitMicros);
  }
  traits_ = DecideTraits(EnvironmentOfProcess(colors_), input_.replies());
  blitter_ = &ChooseBlitter(traits_);
  input_.UseKittyKeyboard(traits_.kittyKeyboard);
  input_.AcceptEightBitMeta(traits_.eightBitMeta);
  std::string enter(input_.KeyboardOn());
  std::string leave(input_.KeyboardOff());
  leave += blitter_->leave;
  if (traits_.trueColorMode) {
    enter += kTrueColorModeOn;
    leave += kTrueColorModeOff;
  }
  session_.AddModes(enter, leave);
  output_.Start(session_.fd(), traits_.depth, traits_.synchronized);
  input_.HandTypedAhead();
  return true;
}

void Terminal::Close() {
  if (!session_.taken()) return;
  output_.Drain(kDrainMicros);
  if (output_.failed()) lost_ = true;
  session_.Give(kRestoreMicros);
  output_.GiveBackConsole(kConsoleMicros);
}

bool Terminal::HungUp() const {
  pollfd terminal{session_.fd(), POLLOUT, 0};
  return poll(&terminal, 1, 0) > 0 && (terminal.revents & (POLLHUP | POLLERR));
}

void Terminal::Repaint() {
  output_.Forget();
  picture_.Forget();
  dirty_ = true;
}

void Terminal::Suspend() {
  output_.Drain(kDrainMicros);
  output_.Drop();
  input_.ReleaseAll();
  session_.Stop();
  Repaint();
}

void Terminal::HandleSignal(int sig) {
  switch (sig) {
    case SIGHUP:
      // A user's kill -HUP ends the run as Esc does; the terminal's own hang-up is the world's.
      if (HungUp()) lost_ = true;
      output_.Gone();
      output_.Drop();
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
      if (session_.Continued()) Repaint();
      break;
    case SIGWINCH:
      session_.ReadSize();
      Repaint();
      break;
    default:
      break;
  }
}

void Terminal::Refresh(int64_t refresh, int64_t now) {
  host_.RunTo(refresh, kBatchWaitMicros);
  if (host_.TakeFrame(incoming_) && (!haveFrame_ || !(*incoming_ == *frame_))) {
    std::swap(incoming_, frame_);
    haveFrame_ = true;
    blinks_ = DependsOnBlink(*frame_);
    dirty_ = true;
  }
  if (blinks_ && BlinkPhaseAt(now) != phase_) dirty_ = true;
  // One frame in flight at most: a slow terminal gets the newest frame when it is ready again.
  if (dirty_ && haveFrame_ && !output_.gone() && !output_.busy()) {
    phase_ = BlinkPhaseAt(now);
    overlay_.clear();
    BlitTarget target{next_, picture_, overlay_};
    const double aspect = CellAspect(session_.columns(), session_.rows(), session_.pixelWidth(),
                                     session_.pixelHeight(), traits_);
    ComposeFrame(*frame_, phase_, traits_.depth, *blitter_, session_.columns(), session_.rows(),
                 target, aspect);
    dirty_ = false;
    output_.Send(next_, overlay_);
  }
  host_.RequestFrame();
}

void Terminal::Run(const std::atomic<bool>& systemDone) {
  RefreshGrid refreshes(host_.RealMicros());
  while (!systemDone.load()) {
    int64_t now = host_.RealMicros();
    input_.Tick(now);
    // The PC has woken for the refresh on its own; its batch is done a little after.
    if (refreshes.Due(now)) {
      Refresh(refreshes.next(), now);
      refreshes.Presented(now, refreshMicros_, true);
    }

    int64_t wakeAt = input_.NextDue();
    if (blinks_) wakeAt = std::min(wakeAt, NextBlinkChange(now));
    // While the PC stands still in a long wait nothing changes but the blink phase.
    const bool sleep = !dirty_ && !output_.busy() && host_.MaySleep();
    if (!sleep) wakeAt = std::min(wakeAt, refreshes.LookAt());
    now = host_.RealMicros();
    const int64_t waitMicros = std::clamp<int64_t>(wakeAt - now, 0, kLongestSleepMicros);
    pollfd fds[6] = {{STDIN_FILENO, POLLIN, 0},
                     {signalPipe_[0], POLLIN, 0},
                     {wakePipe_[0], POLLIN, 0},
                     {output_.consoleFd(), POLLIN, 0},
                     {output_.errorsFd(), POLLIN, 0},
                     {output_.fd(), static_cast<short>(output_.busy() ? POLLOUT : 0), 0}};
    const int ready =
        poll(fds, output_.gone() ? 5 : 6, static_cast<int>((waitMicros + 999) / 1000));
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
    if ((fds[3].revents | fds[4].revents) & POLLIN) output_.ReadConsole();
    if (!output_.gone() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !input_.Read()) {
      output_.Gone();
      lost_ = true;
    }
    if (fds[5].revents & (POLLOUT | POLLERR | POLLHUP)) {
      output_.Flush();
      // The frame that waited for this one goes out at once.
      if (!output_.busy() && dirty_) refreshes.MoveTo(host_.RealMicros());
    }
    if (dirty_ && !output_.busy()) {
      refreshes.MoveTo(std::min(refreshes.next(), host_.RealMicros()));
    }
  }
}

}  // namespace

bool TerminalAvailable() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int RunTerminal(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  bool lost = false;
  const int status = RunThreaded(options, stats, system, [&options, &lost](ThreadedHost& host) {
    return std::make_unique<Terminal>(host, options, lost);
  });
  if (!lost) return status;
  // Where the terminal was standard error too, this line is lost with it.
  std::fprintf(stderr, "zentrova: the terminal went away; the run ended\n");
  return status == 0 ? 1 : status;
}

}  // namespace zentrova::hosts
