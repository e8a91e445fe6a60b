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
#include "hosts/window/display_modes.h"
#include "hosts/window/foreign_window.h"
#include "hosts/window/frame_painter.h"
#include "hosts/window/keymap.h"
#include "hosts/window/presenter.h"
#include "hosts/window/speaker.h"
#include "hosts/window/x11_errors.h"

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

// How often the size of a foreign window is looked at.
constexpr int64_t kForeignSizeMicros = 100'000;

class Window : public Display {
 public:
  Window(const RunOptions& options, ThreadedHost& host, PresentPath path)
      : options_(options), host_(host), path_(path) {}
  ~Window() override;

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
  bool StartSdl(std::string& error);
  bool OpenWindow(std::string& error);
  // Asks the system to end and hides the window, which then no longer shows frames.
  void EndRun();
  void Settle();
  bool Create(std::string& error);
  bool CreateOwn(std::string& error);
  void Destroy();
  // The screensaver's window changed size: SDL sees that only in a window made afresh from it.
  void FollowForeignSize();
  void ToggleFullscreen();
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);

  const RunOptions& options_;
  ThreadedHost& host_;
  PresentPath path_;  // never kAuto once open
  SDL_Window* window_ = nullptr;
  // The screensaver's window (--window-id, XSCREENSAVER_WINDOW, --root): drawn into, never
  // hidden or closed, its keys left to the saver.
  uint64_t foreignId_ = 0;
  ForeignWindow foreign_;
  std::pair<int, int> foreignSize_{0, 0};
  int64_t nextForeignCheck_ = 0;
  // The fullscreen mode at 70 Hz where the display has one; else the desktop at its own rate.
  std::optional<SDL_DisplayMode> fullscreenMode_;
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
  bool sdlStarted_ = false;
  uint64_t frames_ = 0;
};

Window::~Window() {
  Destroy();
  if (sdlStarted_) SDL_Quit();
}

void Window::Destroy() {
  presenter_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

bool Window::Open(std::string& error) {
  return StartSdl(error) && OpenWindow(error);
}

bool Window::StartSdl(std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The run's signals are taken in one place for every front-end (Signals), not by SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (options_.ScreensaverRole()) {
    // The saver that runs us is the screensaver: inhibiting it would wake it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window id is an X window's.
    if (options_.root || options_.windowId) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else {
    // The window shows a screensaver-like display: keep the desktop from blanking it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display for the window (") + SDL_GetError() + "); try --headless";
    return false;
  }
  sdlStarted_ = true;
  ToleratePassingWindowErrors();
  return true;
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

bool Window::CreateOwn(std::string& error) {
  const int display = options_.display.value_or(0);
  if (display >= SDL_GetNumVideoDisplays()) {
    error = "--display " + std::to_string(display) + ": there are " +
            std::to_string(SDL_GetNumVideoDisplays()) + " displays (0 is the first)";
    return false;
  }
  SDL_Rect usable{0, 0, 1280, 960};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const int k = DefaultWindowMultiple(usable.w, usable.h);
  std::vector<DisplayModeInfo> infos;
  std::vector<SDL_DisplayMode> modes;
  for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    modes.push_back(mode);
    infos.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  if (const auto pick = PickSeventyHertzMode(infos)) fullscreenMode_ = modes[*pick];
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) {
    flags |= fullscreenMode_ ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  window_ = SDL_CreateWindow("Zentrova", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display), 640 * k, 480 * k, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (fullscreenMode_) SDL_SetWindowDisplayMode(window_, &*fullscreenMode_);
  SDL_SetWindowMinimumSize(window_, 160, 120);
  return true;
}

void Window::ToggleFullscreen() {
  if (foreignId_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full              ? 0
                                   : fullscreenMode_ ? SDL_WINDOW_FULLSCREEN
                                                     : SDL_WINDOW_FULLSCREEN_DESKTOP);
  painter_.PaintWholeNext();
}

void Window::FollowForeignSize() {
  const int64_t now = host_.Micros();
  if (!foreignId_ || now < nextForeignCheck_) return;
  nextForeignCheck_ = now + kForeignSizeMicros;
  const std::pair<int, int> size = foreign_.Size(foreignId_);
  if (size == foreignSize_ || size.first <= 0) return;
  std::string error;
  Destroy();
  if (!Create(error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    EndRun();
  }
}

bool Window::Create(std::string& error) {
  if (options_.root || options_.windowId) {
    foreignId_ = options_.windowId ? *options_.windowId : foreign_.Root();
    if (!foreignId_) {
      error = "--root: cannot find the root window (this build has no Xlib, or no X display)";
      return false;
    }
    foreignSize_ = foreign_.Size(foreignId_);
    window_ =
        SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(foreignId_)));
    if (!window_) {
      error = "cannot draw into window " + std::to_string(foreignId_) + ": " + SDL_GetError();
      return false;
    }
  } else if (!CreateOwn(error)) {
    return false;
  }
  presenter_ = path_ == PresentPath::kSurface ? MakeSurfacePresenter(window_, error)
                                              : MakeRendererPresenter(window_, error);
  if (!presenter_) return false;
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 30) {
    periodMicros_ = 1'000'000 / mode.refresh_rate;
  }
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
  if (!ending_ && !foreignId_) SDL_HideWindow(window_);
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
      ToggleFullscreen();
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
    if (!foreignId_ && event.type == SDL_KEYDOWN) EndRun();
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
      const Uint32 flags = SDL_GetWindowFlags(window_);
      const bool visible = !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
      // Only what differs from what the window shows is painted and sent.
      if (painter_.Due() && visible) {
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
    if (foreignId_) wakeAt = std::min(wakeAt, nextForeignCheck_);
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
