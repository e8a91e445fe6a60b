#include "hosts/window/window_host.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "hosts/shared/key_script.h"
#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/run_threaded.h"
#include "hosts/shared/screenshot.h"
#include "hosts/shared/signals.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/window/frame_painter.h"
#include "hosts/window/keymap.h"
#include "hosts/window/presenter.h"
#include "hosts/window/sdl_window.h"
#include "hosts/window/speaker.h"

namespace zentrova::hosts {

namespace {

constexpr int kDefaultRefreshHz = 60;
// A sleeping display still looks around this often.
constexpr int64_t kLongestSleepMicros = 250'000;

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "zentrova-%Y%m%d-%H%M%S.png", &local);
  return name;
}

class Window : public Display {
 public:
  Window(const RunOptions& options, ThreadedHost& host, PresentPath path)
      : options_(options), host_(host), path_(path) {}

  // Starts SDL and opens the window; false with a message when there is no display for it.
  bool Open(std::string& error) override;
  void Run(const std::atomic<bool>& systemDone) override;
  // Before the window goes, once the PC's thread is done.
  void Close() override { Settle(); }
  uint64_t FramesPresented() const override { return frames_; }
  void Wake() override {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
  }
  // An end signal closes the window as its close box does.
  void OnSignal(int sig) override {
    for (const int end : kEndSignals) {
      if (sig != end) continue;
      SDL_Event event{};
      event.type = SDL_QUIT;
      SDL_PushEvent(&event);
    }
    Wake();
  }

 private:
  // The window and its presenter, the path chosen where --present leaves it open.
  bool OpenWindow(std::string& error);
  // Asks the system to end and hides the window, which then no longer shows frames.
  void EndRun();
  void Settle();
  bool Create(std::string& error);
  void Destroy();
  void FollowForeignSize();
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);

  const RunOptions& options_;
  ThreadedHost& host_;
  PresentPath path_;  // never kAuto once open
  SdlWindow window_{options_};
  std::unique_ptr<Presenter> presenter_;  // goes before the window it draws into
  uint32_t wakeEvent_ = 0;
  int64_t periodMicros_ = 1'000'000 / kDefaultRefreshHz;

  FramePainter painter_{options_.integerScale};
  std::unique_ptr<pc::Frame> incoming_ = std::make_unique<pc::Frame>();  // a spare for the next

  Typematic typematic_;
  bool expectText_ = false;  // the last key press is a printable key whose character follows
  SDL_Scancode textScancode_ = SDL_SCANCODE_UNKNOWN;
  Speaker speaker_;
  bool ending_ = false;
  uint64_t frames_ = 0;
};

void Window::Destroy() {
  presenter_.reset();
  window_.Destroy();
}

bool Window::Open(std::string& error) {
  return window_.StartVideo(error) && OpenWindow(error);
}

bool Window::OpenWindow(std::string& error) {
  if (path_ != PresentPath::kAuto) return Create(error);
  path_ = AutomaticPresentPath();
  if (Create(error)) return true;
  if (path_ == PresentPath::kRenderer) return false;
  // A window that gave out its surface must not get a renderer: start again with a new one.
  Destroy();
  path_ = PresentPath::kRenderer;
  return Create(error);
}

void Window::FollowForeignSize() {
  if (!window_.ForeignResized(host_.Micros())) return;
  std::string error;
  Destroy();
  if (!Create(error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    EndRun();
  }
}

bool Window::Create(std::string& error) {
  if (!window_.Create(error)) return false;
  presenter_ = path_ == PresentPath::kSurface ? MakeSurfacePresenter(window_.get(), error)
                                              : MakeRendererPresenter(window_.get(), error);
  if (!presenter_) return false;
  if (const int hertz = window_.RefreshHz(); hertz >= 30) periodMicros_ = 1'000'000 / hertz;
  if (wakeEvent_ == 0) wakeEvent_ = SDL_RegisterEvents(1);
  painter_.PaintWholeNext();
  return true;
}

void Window::EndRun() {
  host_.RequestEnd();
  // A wake from the PC's thread reaches X11 as a message to the window on a connection of
  // SDL's own. One still on its way when the window is destroyed comes back as an error that
  // ends the program: the window hides as soon as the run ends (not a foreign one: it is not
  // ours to hide), and Settle gives the server a moment to take what is in flight.
  if (!ending_) window_.Hide();
  ending_ = true;
}

void Window::Settle() {
  EndRun();  // the system is done already: only the window hides
  SDL_Event event;
  const uint32_t until = SDL_GetTicks() + 50;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
    SDL_WaitEventTimeout(&event, 10);
  }
}

void Window::HandleKeyDown(const SDL_KeyboardEvent& key) {
  // The desktop's repeats are not the PC's: the typematic below repeats.
  if (key.repeat) return;
  const KeyDown down = MapKeyDown(key.keysym.scancode, key.keysym.mod);
  expectText_ = false;
  switch (down.action) {
    case KeyDown::Action::kNone:
      break;
    case KeyDown::Action::kPair:
      host_.PushKey(down.pair);
      typematic_.Press(key.keysym.scancode, down.pair, host_.Micros());
      break;
    case KeyDown::Action::kText:
      expectText_ = true;
      textScancode_ = key.keysym.scancode;
      break;
    case KeyDown::Action::kFullscreen:
      if (window_.ToggleFullscreen()) painter_.PaintWholeNext();
      break;
    case KeyDown::Action::kScreenshot: {
      std::string error;
      const pc::Frame* latest = painter_.Latest();
      if (latest && !WriteScreenshot(*latest, ScreenshotName(), error)) {
        std::fprintf(stderr, "zentrova: %s\n", error.c_str());
      }
      break;
    }
  }
}

void Window::HandleEvent(const SDL_Event& event) {
  const bool key =
      event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
  if (key && options_.ScreensaverRole()) {
    // In the saver's window the keys are the saver's; a saver of our own ends at a key.
    if (!window_.foreign() && event.type == SDL_KEYDOWN) EndRun();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      // The window closed, or an end signal: the system ends as with Esc.
      EndRun();
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      typematic_.Release(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT: {
      if (!expectText_) break;  // the text of an Alt or Ctrl combination, or of a desktop repeat
      expectText_ = false;
      const uint8_t scan = PcScanCode(textScancode_);
      for (const uint8_t character : Utf8ToPc(event.text.text)) {
        const pc::KeyPair pair{character, scan};
        host_.PushKey(pair);
        typematic_.Press(textScancode_, pair, host_.Micros());
      }
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          EndRun();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          typematic_.ReleaseAll();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          painter_.PaintWholeNext();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void Window::Run(const std::atomic<bool>& systemDone) {
  int64_t nextRefresh = host_.Micros();
  while (!systemDone.load()) {
    FollowForeignSize();
    const int64_t now = host_.Micros();
    if (now >= nextRefresh) {
      if (host_.TakeFrame(incoming_)) {
        painter_.Take(incoming_, now);
      } else {
        painter_.Tick(now);
      }
      // Only what differs from what the window shows is painted and sent.
      if (painter_.Due() && presenter_ && window_.Visible()) {
        if (presenter_->Present(painter_)) ++frames_;
        painter_.Presented();
      }
      host_.RequestFrame();
      // Absolute deadlines keep the pace where vsync does not; a stall skips, never bursts.
      nextRefresh += periodMicros_;
      if (nextRefresh <= now) nextRefresh = now + periodMicros_;
    }

    const int delay = host_.TypematicDelayMs();
    const int rate = host_.TypematicRate();
    for (int n = typematic_.Due(host_.Micros(), delay, rate); n > 0; --n) {
      host_.PushKey(typematic_.pair());
    }
    speaker_.Follow(host_.ToneHertz());

    int64_t wakeAt = typematic_.NextDue(delay, rate);
    if (window_.foreign()) wakeAt = std::min(wakeAt, window_.NextForeignCheck());
    if (painter_.blinks()) wakeAt = std::min(wakeAt, NextBlinkChange(host_.Micros()));
    // While the PC stands still in a long wait nothing can change but the blink phase: no
    // refreshes then, the PC wakes the display when it goes on.
    const bool sleep = painter_.Still() && host_.MaySleep();
    if (!sleep) wakeAt = std::min(wakeAt, nextRefresh);
    const int64_t waitMicros = std::min(wakeAt - host_.Micros(), kLongestSleepMicros);
    SDL_Event event;
    const int waitMs = waitMicros <= 0 ? 0 : static_cast<int>((waitMicros + 999) / 1000);
    if (SDL_WaitEventTimeout(&event, waitMs)) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    if (sleep) host_.Awake();
  }
  speaker_.Follow(0);
}

}  // namespace

int RunWindow(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  return RunThreaded(options, stats, system, [&options](ThreadedHost& host) {
    return std::make_unique<Window>(options, host, options.present);
  });
}

}  // namespace zentrova::hosts
