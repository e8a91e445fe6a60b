#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/shared/frame_painter.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/run_threaded.h"
#include "hosts/shared/screenshot.h"
#include "hosts/shared/signals.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/window/event_wait.h"
#include "hosts/window/events.h"
#include "hosts/window/presenter.h"
#include "hosts/window/sdl_window.h"
#include "hosts/window/speaker.h"
#include "hosts/window/x11_errors.h"

namespace zentrova::hosts {

namespace {

constexpr int kDefaultRefreshHz = 60;
// A sleeping display still looks around this often.
constexpr int64_t kLongestSleepMicros = 250'000;
// How long a refresh waits for the PC's batch up to it: a batch takes well under a millisecond.
constexpr int64_t kBatchWaitMicros = 4'000;

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "zentrova-%Y%m%d-%H%M%S.png", &local);
  return name;
}

// Pushes the display's wakes from a thread of its own. A wake is an SDL event, and SDL sends
// it on to the window through the X server; when the server is gone that call never returns
// (EndRunWhenTheXServerGoes), so it must not be made on the PC's thread, which then still has
// to end the run and save.
class Waker {
 public:
  explicit Waker(std::function<void()> push) : push_(std::move(push)) {}
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  ~Waker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  // Any thread; never blocks on the X server.
  void Wake() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    ready_.notify_one();
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return pending_ || stop_; });
      if (stop_) return;
      pending_ = false;
      lock.unlock();
      push_();
      lock.lock();
    }
  }

  std::function<void()> push_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool pending_ = false;
  bool stop_ = false;
  std::thread thread_{&Waker::Loop, this};  // last: starts once the rest is there
};

// The window as the run's display: its refresh loop, which takes the PC's frames to the
// painter and the presenter, the events to the window, the typematic's repeats and the tone to
// the speaker; and the end of the run. Owns those pieces, the wake event and the run's ending.
class Window : public Display {
 public:
  Window(const RunOptions& options, ThreadedHost& host, PresentPath path, std::string& lost)
      : options_(options), host_(host), path_(path), lost_(lost) {}

  // Starts SDL and opens the window; false with a message when there is no display for it.
  bool Open(std::string& error) override;
  void Run(const std::atomic<bool>& systemDone) override;
  // Before the window goes, once the PC's thread is done.
  void Close() override { Settle(); }
  uint64_t FramesPresented() const override { return frames_; }
  void Wake() override { wait_.Wake(); }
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
  // Asks the system to end; the first time also hides the window.
  void EndRun();
  // The X server is gone: asks the system to end and waits for its thread (any thread).
  void EndForLostServer();
  void Settle();
  bool Create(std::string& error);
  void Destroy();
  void FollowForeignSize();
  void HandleEvent(const SDL_Event& event);
  // PrintScreen: the latest frame, as the PC shows it, into the current folder.
  void TakeScreenshot();

  const RunOptions& options_;
  ThreadedHost& host_;
  PresentPath path_;   // never kAuto once open
  std::string& lost_;  // the display that went away under the run: it ends with status 1
  SdlWindow window_{options_};
  std::unique_ptr<Presenter> presenter_;  // goes before the window it draws into
  uint32_t wakeEvent_ = 0;
  int64_t periodMicros_ = 1'000'000 / kDefaultRefreshHz;

  FramePainter painter_{options_.integerScale};
  std::unique_ptr<pc::Frame> incoming_ = std::make_unique<pc::Frame>();  // a spare for the next

  Events events_{host_, options_};
  Speaker speaker_;
  bool ending_ = false;
  uint64_t frames_ = 0;
  std::atomic<bool> opened_{false};                     // the system runs once open
  std::atomic<const std::atomic<bool>*> systemDone_{};  // Run's, once it runs
  EventWait wait_{[this] { waker_.Wake(); }};
  Waker waker_{[this] {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
  }};  // goes first: its pushes use the window
};

void Window::Destroy() {
  presenter_.reset();
  window_.Destroy();
}

bool Window::Open(std::string& error) {
  if (!window_.StartVideo(error)) return false;
  EndRunWhenTheXServerGoes([this] { EndForLostServer(); });
  if (!OpenWindow(error)) return false;
  opened_.store(true);
  return true;
}

void Window::EndForLostServer() {
  // Lost while opening: the system has not started, there is nothing to wait for.
  if (!opened_.load()) return;
  host_.RequestEnd();
  // Another thread may get here before Run has begun (the display thread makes no X call
  // in between): Run shows where the system's end is marked.
  for (;;) {
    const std::atomic<bool>* done = systemDone_.load();
    if (done && done->load()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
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
  if (!window_.ForeignResized(host_.RealMicros())) return;
  std::string error;
  Destroy();
  if (!Create(error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    EndRun();
  }
}

bool Window::Create(std::string& error) {
  if (!window_.Create(error)) return false;
  wait_.Attach(window_.get());
  presenter_ = path_ == PresentPath::kSurface ? MakeSurfacePresenter(window_.get(), error)
                                              : MakeRendererPresenter(window_.get(), error);
  if (!presenter_) return false;
  if (const int hertz = window_.RefreshHz(); hertz >= 30) periodMicros_ = 1'000'000 / hertz;
  // The PC runs a refresh ahead at most and sleeps once in it.
  host_.SetRefreshPeriod(periodMicros_);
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

void Window::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT && lost_.empty()) lost_ = window_.LostDisplay();
  switch (events_.Handle(event)) {
    case Events::Ask::kNothing:
      break;
    case Events::Ask::kEndRun:
      EndRun();
      break;
    case Events::Ask::kPaintWhole:
      painter_.PaintWholeNext();
      break;
    case Events::Ask::kFullscreen:
      if (window_.ToggleFullscreen()) painter_.PaintWholeNext();
      break;
    case Events::Ask::kScreenshot:
      TakeScreenshot();
      break;
  }
}

void Window::TakeScreenshot() {
  const pc::Frame* latest = painter_.Latest();
  std::string error;
  if (latest && !WriteScreenshot(*latest, ScreenshotName(), error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
  }
}

void Window::Run(const std::atomic<bool>& systemDone) {
  systemDone_.store(&systemDone);
  RefreshGrid refreshes(host_.RealMicros());
  while (!systemDone.load()) {
    FollowForeignSize();
    const int64_t now = host_.RealMicros();
    // The PC has woken for the refresh on its own; its batch is done a little after.
    const bool due = refreshes.Due(now);
    if (due || host_.AnswerWaiting()) {
      if (due) host_.RunTo(refreshes.next(), kBatchWaitMicros);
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
      // Absolute deadlines keep the pace where vsync does not.
      refreshes.Presented(now, periodMicros_, due);
    }

    int64_t wakeAt = events_.TypeRepeats();
    speaker_.Follow(host_.ToneHertz());
    if (window_.foreign()) wakeAt = std::min(wakeAt, window_.NextForeignCheck());
    if (painter_.blinks()) wakeAt = std::min(wakeAt, NextBlinkChange(host_.RealMicros()));
    // While the PC stands still in a long wait nothing can change but the blink phase: no
    // refreshes then, the PC wakes the display when it goes on.
    const bool sleep = painter_.Still() && host_.MaySleep();
    if (!sleep) wakeAt = std::min(wakeAt, refreshes.LookAt());
    const int64_t before = host_.RealMicros();
    if (wait_.Wait(std::min(wakeAt - before, kLongestSleepMicros), before)) {
      SDL_PumpEvents();
      SDL_Event event;
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        HandleEvent(event);
      }
    }
    if (sleep) host_.Awake();
  }
  speaker_.Follow(0);
}

}  // namespace

int RunWindow(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  std::string lost;
  const int status = RunThreaded(options, stats, system, [&options, &lost](ThreadedHost& host) {
    return std::make_unique<Window>(options, host, options.present, lost);
  });
  if (lost.empty()) return status;
  std::fprintf(stderr, "zentrova: the connection to %s was lost; the run ended\n", lost.c_str());
  return status == 0 ? 1 : status;
}

}  // namespace zentrova::hosts
