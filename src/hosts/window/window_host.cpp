#include "hosts/window/window_host.h"

#include <SDL.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "hosts/common/key_script.h"
#include "hosts/common/layout.h"
#include "hosts/common/picture.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/threaded_host.h"
#include "hosts/window/keymap.h"

namespace zentrova::hosts {

namespace {

constexpr int kDefaultRefreshHz = 60;
// A sleeping display still looks around this often.
constexpr int64_t kLongestSleepMicros = 250'000;

// The speaker: a square wave at the PC's tone, produced on SDL's audio thread.
class Speaker {
 public:
  ~Speaker() { Close(); }

  void Follow(int hertz) {
    hertz_.store(hertz, std::memory_order_relaxed);
    if (hertz > 0 && device_ == 0 && !failed_) Open();
    // A silent speaker holds no audio device: an open one keeps a thread busy.
    if (hertz == 0) Close();
  }

 private:
  void Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failed_ = true;
      return;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Speaker::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      failed_ = true;  // no audio device: the speaker stays silent
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    rate_ = have.freq;
    phase_ = 0;
    SDL_PauseAudioDevice(device_, 0);
  }

  void Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
  }

  static void Fill(void* userdata, Uint8* stream, int length) {
    auto& self = *static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int samples = length / 2;
    const int hertz = self.hertz_.load(std::memory_order_relaxed);
    for (int i = 0; i < samples; ++i) {
      if (hertz <= 0) {
        out[i] = 0;
        continue;
      }
      out[i] = self.phase_ < 0.5 ? 6000 : -6000;
      self.phase_ += static_cast<double>(hertz) / self.rate_;
      if (self.phase_ >= 1.0) self.phase_ -= 1.0;
    }
  }

  std::atomic<int> hertz_{0};
  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;
  int rate_ = 48000;
  double phase_ = 0;  // the audio thread's
};

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "zentrova-%Y%m%d-%H%M%S.png", &local);
  return name;
}

class Window {
 public:
  Window(const RunOptions& options, ThreadedHost& host) : options_(options), host_(host) {}
  ~Window();

  // False with a message when there is no display to open a window on.
  bool Open(std::string& error);
  // Shows frames and feeds keys until the system's thread is done.
  void Run(const std::atomic<bool>& systemDone);
  uint64_t framesPresented() const { return frames_; }
  uint32_t wakeEvent() const { return wakeEvent_; }

 private:
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void Present();
  void FillNonEmpty(const SDL_Rect (&rects)[4]);
  bool UploadPicture();

  const RunOptions& options_;
  ThreadedHost& host_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  PictureSize textureSize_;
  uint32_t wakeEvent_ = 0;
  int64_t periodMicros_ = 1'000'000 / kDefaultRefreshHz;

  std::unique_ptr<pc::Frame> shown_ = std::make_unique<pc::Frame>();
  std::unique_ptr<pc::Frame> incoming_ = std::make_unique<pc::Frame>();
  bool haveFrame_ = false;
  bool pictureStale_ = true;  // the texture does not yet hold shown_
  bool dirty_ = true;         // the window needs presenting
  bool blinks_ = false;
  BlinkPhase phase_;

  Typematic typematic_;
  bool expectText_ = false;  // the last key press is a printable key whose character follows
  SDL_Scancode textScancode_ = SDL_SCANCODE_UNKNOWN;
  Speaker speaker_;
  bool ending_ = false;
  uint64_t frames_ = 0;
};

Window::~Window() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool Window::Open(std::string& error) {
  SDL_Rect usable{0, 0, 1280, 960};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int k = DefaultWindowMultiple(usable.w, usable.h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Zentrova", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * k,
                             480 * k, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 30) {
    periodMicros_ = 1'000'000 / mode.refresh_rate;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  return true;
}

bool Window::UploadPicture() {
  const PictureSize size = PictureSizeOf(*shown_);
  if (size.width <= 0 || size.height <= 0) return false;
  if (!texture_ || size != textureSize_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 size.width, size.height);
    if (!texture_) return false;
    textureSize_ = size;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  RenderPicture(*shown_, phase_, static_cast<uint32_t*>(pixels), pitch / 4);
  SDL_UnlockTexture(texture_);
  return true;
}

void Window::FillNonEmpty(const SDL_Rect (&rects)[4]) {
  SDL_Rect nonEmpty[4];
  int count = 0;
  for (const SDL_Rect& r : rects) {
    if (r.w > 0 && r.h > 0) nonEmpty[count++] = r;
  }
  if (count > 0) SDL_RenderFillRects(renderer_, nonEmpty, count);
}

void Window::Present() {
  if (pictureStale_) pictureStale_ = !UploadPicture();
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const PictureLayout layout = ComputeLayout(outputWidth, outputHeight, textureSize_.width,
                                             textureSize_.height, options_.integerScale);
  // Each pixel is drawn once: black bars, the four bands of the border, the picture.
  const Rect& b = layout.border;
  const Rect& p = layout.picture;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const SDL_Rect bars[] = {{0, 0, b.x, outputHeight},
                           {b.x + b.w, 0, outputWidth - b.x - b.w, outputHeight},
                           {b.x, 0, b.w, b.y},
                           {b.x, b.y + b.h, b.w, outputHeight - b.y - b.h}};
  FillNonEmpty(bars);
  const uint32_t border = BorderColor(*shown_);
  SDL_SetRenderDrawColor(renderer_, (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF,
                         255);
  const SDL_Rect bands[] = {{b.x, b.y, p.x - b.x, b.h},
                            {p.x + p.w, b.y, b.x + b.w - p.x - p.w, b.h},
                            {p.x, b.y, p.w, p.y - b.y},
                            {p.x, p.y + p.h, p.w, b.y + b.h - p.y - p.h}};
  FillNonEmpty(bands);
  if (texture_) {
    const SDL_Rect pictureRect{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &pictureRect);
  }
  SDL_RenderPresent(renderer_);
  ++frames_;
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
    case KeyDown::Action::kFullscreen: {
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      dirty_ = true;
      break;
    }
    case KeyDown::Action::kScreenshot: {
      std::string error;
      if (haveFrame_ && !WriteScreenshot(*shown_, ScreenshotName(), error)) {
        std::fprintf(stderr, "zentrova: %s\n", error.c_str());
      }
      break;
    }
  }
}

void Window::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // The window closed, or SIGINT or SIGTERM: the system ends as with Esc.
      host_.RequestEnd();
      if (!ending_) SDL_HideWindow(window_);
      ending_ = true;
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
          host_.RequestEnd();
          if (!ending_) SDL_HideWindow(window_);
          ending_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          typematic_.ReleaseAll();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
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
    const int64_t now = host_.Micros();
    if (now >= nextRefresh) {
      if (host_.TakeFrame(incoming_) && (!haveFrame_ || !(*incoming_ == *shown_))) {
        std::swap(incoming_, shown_);
        haveFrame_ = true;
        blinks_ = DependsOnBlink(*shown_);
        phase_ = BlinkPhaseAt(now);
        pictureStale_ = dirty_ = true;
      } else if (blinks_ && BlinkPhaseAt(now) != phase_) {
        phase_ = BlinkPhaseAt(now);
        pictureStale_ = dirty_ = true;
      }
      const Uint32 flags = SDL_GetWindowFlags(window_);
      const bool visible = !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
      if (dirty_ && haveFrame_ && visible) {
        Present();
        dirty_ = false;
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
    if (blinks_) wakeAt = std::min(wakeAt, NextBlinkChange(host_.Micros()));
    // While the PC stands still in a long wait nothing can change but the blink phase: no
    // refreshes then, the PC wakes the display when it goes on.
    const bool sleep = !dirty_ && host_.MaySleep();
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
  std::vector<ScriptStep> script;
  std::string error;
  if (!ParseKeyScript(options.keys, script, error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window shows a screensaver-like display: keep the desktop from blanking it.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zentrova: no display for the window (%s); try --headless\n",
                 SDL_GetError());
    return 2;
  }
  int status = 0;
  {
    ThreadedHost host(options.runFor, std::move(script));
    Window window(options, host);
    if (!window.Open(error)) {
      std::fprintf(stderr, "zentrova: %s\n", error.c_str());
      SDL_Quit();
      return 2;
    }
    const uint32_t wakeEvent = window.wakeEvent();
    const auto wake = [wakeEvent] {
      SDL_Event event{};
      event.type = wakeEvent;
      SDL_PushEvent(&event);
    };
    host.SetWake(wake);
    std::atomic<bool> systemDone{false};
    RunStats systemStats;
    std::thread systemThread([&] {
      // The system's sleeps are short (a few milliseconds a step): the default 50 us of timer
      // slack would slow its pace measurably.
      prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
      try {
        status = system(host, options, systemStats);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zentrova: %s\n", e.what());
        status = 1;
      }
      systemDone.store(true);
      wake();
    });
    window.Run(systemDone);
    systemThread.join();
    for (const std::string& message : host.ScriptErrors()) {
      std::fprintf(stderr, "zentrova: %s\n", message.c_str());
    }
    stats = systemStats;
    stats.frames = window.framesPresented();
  }
  SDL_Quit();
  return status;
}

}  // namespace zentrova::hosts
