#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/damage.h"
#include "hosts/shared/paced_clock.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/screenshot.h"
#include "hosts/shared/script_player.h"
#include "hosts/shared/typematic.h"
#include "hosts/web/dom_keys.h"
#include "hosts/web/page_canvas.h"
#include "pc/host.h"
#include "pc/pc.h"

// The page's side (page/index.html defines the Module functions these call).
EM_JS(void, zentrova_js_present, (const uint8_t* rgba, int width, int height, uint32_t border), {
  Module.zentrovaPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, border);
});
EM_JS(void, zentrova_js_resume, (), { Module.zentrovaResume(); });
EM_JS(void, zentrova_js_tone, (int hertz), { Module.zentrovaTone(hertz); });
EM_JS(void, zentrova_js_key_typed, (), { Module.zentrovaKeyTyped(); });
EM_JS(void, zentrova_js_ended, (int status, const char* stats),
      { Module.zentrovaEnded(status, UTF8ToString(stats)); });
// Gives the browser its turn for `ms` (below 0: no timer at all), or until a key arrives.
// Browsers hold nested timers back to 4 ms, which would slow the system's short waits: a delayed
// task (where the browser has the scheduler) or, for 0 ms, a message is not held back. Listed in
// ASYNCIFY_IMPORTS.
EM_JS(void, zentrova_js_wait, (double ms), {
  Asyncify.handleSleep(function(wakeUp) {
    var done = false;
    var finish = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      Module.zentrovaWake = null;
      wakeUp();
    };
    var timer = null;
    if (ms > 0 && typeof scheduler != 'undefined' && scheduler.postTask) {
      scheduler.postTask(finish, {delay : ms}).catch(function(){});
    } else if (ms > 0) {
      timer = setTimeout(finish, ms);
    } else if (ms == 0) {
      if (!Module.zentrovaTurn) Module.zentrovaTurn = new MessageChannel();
      Module.zentrovaTurn.port1.onmessage = finish;
      Module.zentrovaTurn.port2.postMessage(0);
    }
    Module.zentrovaWake = function() {
      setTimeout(finish, 0);
    };
  });
});

namespace zentrova::hosts {

namespace {

// The browser gets its turn at least this often (real time) while the PC catches up without
// sleeping.
constexpr int64_t kYieldMicros = 8'000;
constexpr size_t kKeyQueueLimit = 64;
constexpr size_t kTypedLogLimit = 256;

using Snaps = std::map<std::string, std::vector<uint8_t>>;

class WebHost : public pc::Host {
 public:
  WebHost(std::optional<double> runForSeconds, std::vector<ScriptStep> script, Snaps& snaps)
      : start_(emscripten_get_now()),
        calendarStart_(static_cast<uint32_t>(std::time(nullptr))),
        player_(std::move(script)),
        snaps_(&snaps) {
    if (runForSeconds) endAt_ = static_cast<int64_t>(std::llround(*runForSeconds * 1e6));
    player_.SetSnapSink([this](const std::string& file, const pc::Frame& frame) {
      (*snaps_)[file] = EncodeStoredPng(RenderIndexed(frame));
    });
  }

  int64_t Micros() override { return Now(); }
  uint32_t CalendarSeconds() override {
    return calendarStart_ + static_cast<uint32_t>(clock_.now() / 1'000'000);
  }

  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    Attach(pc);
    if (Ended()) return false;
    clock_.AdvanceTo(endAt_ ? std::min(micros, *endAt_) : micros);
    // Keys are typed only when the program looks for one, as on the headless host.
    Pace();
    return !Ended();
  }

  bool Look(pc::Pc& pc) override {
    Attach(pc);
    clock_.Look();
    Serve(pc);
    Pace();
    // As in the window, a used-up script leaves the run going.
    return !Ended();
  }

  bool WaitForKey(pc::Pc& pc) override {
    Attach(pc);
    for (;;) {
      // The clock follows real time while the PC waits: --run-for and the script's pauses run on.
      clock_.Resume(RealMicros());
      Serve(pc);
      if (!pc.KeyboardEmpty()) return true;
      if (Ended()) return false;
      // Wake for the next script step, the end of the run, a key's repeat, or a key (the page
      // wakes us); with none of these due, only a key: the page does nothing meanwhile.
      int64_t until = INT64_MAX;
      if (!player_.Done()) {
        until = std::min(until, std::max(player_.DueAt(), clock_.now() + 1000));
      }
      if (endAt_) until = std::min(until, *endAt_);
      until = std::min(until, typematic_.NextDue(pc.TypematicDelayMs(), pc.TypematicRate()));
      const double ms =
          until == INT64_MAX
              ? -1.0
              : std::ceil(std::clamp((clock_.RealAt(until) - RealMicros()) / 1000.0, 0.0, 1000.0));
      lastYield_ = RealMicros();
      waitingForKey_ = true;
      zentrova_js_wait(ms);
      waitingForKey_ = false;
      zentrova_js_resume();
    }
  }

  void ToneChanged(int hertz) override { zentrova_js_tone(hertz); }

  // --- the page's side ---
  // A key went down (`key` names its position); the browser's own repeats are not passed on:
  // the PC keyboard repeats a held key at its own typematic rate.
  void KeyDown(int key, pc::KeyPair pair) {
    if (keys_.size() < kKeyQueueLimit) keys_.push_back(pair);
    typematic_.Press(key, pair, Now());
  }
  void KeyUp(int key) { typematic_.Release(key); }
  void AllKeysUp() { typematic_.ReleaseAll(); }
  enum class Presented { kNo, kYes, kIdle };
  // Presents the latest frame when it changed, or when the canvas's box (`viewWidth` x
  // `viewHeight` device pixels) did. kIdle: nothing changes until the page wakes the program (it
  // waits for a key and the frame on show does not blink), so the page may stop asking until
  // zentrova_js_resume.
  Presented Present(int viewWidth, int viewHeight) {
    if (pc_ == nullptr) return Presented::kNo;
    if (viewWidth != viewWidth_ || viewHeight != viewHeight_) {
      viewWidth_ = viewWidth;
      viewHeight_ = viewHeight;
      canvas_.SetView(viewWidth, viewHeight);
      presented_ = false;
    }
    const BlinkPhase phase = BlinkPhaseAt(Now());
    // The adapter changes only while the program runs: no run since the last look, no new frame.
    if (presented_ && runs_ == shownRuns_) {
      if (!shownBlinks_) return waitingForKey_ ? Presented::kIdle : Presented::kNo;
      if (phase == shownPhase_) return Presented::kNo;
    }
    pc_->Snapshot(*latest_);
    const bool blinkMatters = DependsOnBlink(*latest_);
    shownRuns_ = runs_;
    // Only what changed is painted and converted again; the canvas then takes the whole buffer
    // in one call, which the browsers do no slower than a call for each changed rectangle.
    if (presented_) {
      FindDamage(*shown_, shownPhase_, *latest_, phase, damage_);
      if (damage_.Empty()) return Presented::kNo;
    }
    const PictureSize picture = PictureSizeOf(*latest_);
    if (picture.width <= 0 || picture.height <= 0) return Presented::kNo;
    if (presented_) {
      canvas_.PaintDamage(*latest_, phase, damage_);  // a new border alone is presented too
    } else {
      canvas_.Paint(*latest_, phase);
    }
    const PictureSize size = canvas_.size();
    zentrova_js_present(canvas_.rgba().data(), size.width, size.height,
                        BorderColor(*latest_) & 0xFFFFFF);
    std::swap(latest_, shown_);
    shownPhase_ = phase;
    shownBlinks_ = blinkMatters;
    presented_ = true;
    ++frames_;
    return Presented::kYes;
  }
  // The PNG of what the screen shows now (empty before the first frame).
  // The screen as the run left it (shutdown draws without calling back).
  void PresentLast() {
    ++runs_;
    Present(viewWidth_, viewHeight_);
  }
  std::vector<uint8_t> Screenshot() {
    if (pc_ == nullptr) return {};
    pc_->Snapshot(*latest_);
    return EncodeStoredPng(RenderIndexed(*latest_));
  }
  std::string TypedLog() const {
    std::string out;
    for (const pc::KeyPair& key : typed_) {
      out += std::to_string(key.character) + "," + std::to_string(key.scan) + " ";
    }
    return out;
  }
  void RequestEnd() { endRequested_ = true; }
  void SetSettingsSaver(std::function<void()> save) { saveSettings_ = std::move(save); }
  // Only while the program waits in one of the calls above (the page's code runs then alone).
  bool SaveSettings() {
    if (!saveSettings_) return false;
    saveSettings_();
    return true;
  }
  uint64_t frames() const { return frames_; }
  uint64_t converted() const { return canvas_.converted(); }
  const std::vector<std::string>& ScriptErrors() const { return player_.Errors(); }

 private:
  // Every callback follows a stretch in which the program ran and may have drawn.
  void Attach(pc::Pc& pc) {
    pc_ = &pc;
    ++runs_;
  }
  bool Ended() {
    if (endRequested_) return true;
    if (endAt_ && clock_.now() >= *endAt_) return true;
    return false;
  }
  int64_t RealMicros() const {
    return static_cast<int64_t>((emscripten_get_now() - start_) * 1000.0);
  }
  // The PC's clock, also for the page's side (a frame's blink, a key's press): while the PC
  // waits for a key it follows real time.
  int64_t Now() {
    if (waitingForKey_) clock_.Resume(RealMicros());
    return clock_.now();
  }
  // Once a period of the PC's time: sleeps where its virtual time is ahead of real time, and
  // otherwise gives the browser its turn (frames, keys, the files' saving) at least every
  // kYieldMicros of real time.
  void Pace() {
    if (!clock_.SyncDue()) return;
    const int64_t real = RealMicros();
    const int64_t aheadMicros = clock_.Sync(real);
    if (aheadMicros >= 1000) {
      SleepUntil(real + aheadMicros);
    } else if (real - lastYield_ >= kYieldMicros) {
      lastYield_ = real;
      zentrova_js_wait(0);
    }
  }
  // In whole milliseconds, rounded down: the browser wakes late rather than early, and what is
  // left of a millisecond is slept at the next sync. A key wakes the wait; it sleeps on.
  void SleepUntil(int64_t realMicros) {
    for (;;) {
      if (endRequested_) return;
      const int64_t now = RealMicros();
      lastYield_ = now;
      const int64_t ms = (realMicros - now) / 1000;
      if (ms <= 0) return;
      zentrova_js_wait(static_cast<double>(std::min<int64_t>(ms, 1000)));
    }
  }
  // Types the script's keys and the page's keys, each only into an empty keyboard so that no
  // flush of the system swallows one.
  void Serve(pc::Pc& pc) {
    player_.OnLook(pc, Micros());
    // Repeats wait while earlier keys do, as a full keyboard buffer drops them.
    for (int n = typematic_.Due(Micros(), pc.TypematicDelayMs(), pc.TypematicRate()); n > 0; --n) {
      if (keys_.size() < static_cast<size_t>(pc::kKeyBufferSize))
        keys_.push_back(typematic_.pair());
    }
    while (!keys_.empty() && pc.KeyboardEmpty()) {
      const pc::KeyPair key = keys_.front();
      keys_.pop_front();
      if (!pc.TypeKey(key)) break;
      if (typed_.size() < kTypedLogLimit) typed_.push_back(key);
      zentrova_js_key_typed();
    }
  }

  const double start_;  // emscripten_get_now() milliseconds
  const uint32_t calendarStart_;
  PacedClock clock_;
  std::optional<int64_t> endAt_;  // virtual microseconds
  ScriptPlayer player_;
  bool endRequested_ = false;
  pc::Pc* pc_ = nullptr;
  int64_t lastYield_ = 0;
  std::deque<pc::KeyPair> keys_;
  Typematic typematic_;
  std::vector<pc::KeyPair> typed_;
  Snaps* snaps_;
  std::function<void()> saveSettings_;
  std::unique_ptr<pc::Frame> latest_ = std::make_unique<pc::Frame>();
  std::unique_ptr<pc::Frame> shown_ = std::make_unique<pc::Frame>();
  BlinkPhase shownPhase_;
  bool shownBlinks_ = false;
  bool presented_ = false;
  bool waitingForKey_ = false;
  uint64_t runs_ = 0;
  uint64_t shownRuns_ = 0;
  uint64_t frames_ = 0;
  PageCanvas canvas_;
  Damage damage_;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
};

// What the page's entry points reach: the host while it runs, the script's snaps (kept after
// the run, for the page's checks after Esc) and the bytes of the last answer.
struct Bridge {
  WebHost* host = nullptr;
  Snaps snaps;
  std::vector<uint8_t> buffer;
  std::string text;
};
Bridge& ThePage() {
  static Bridge bridge;
  return bridge;
}

}  // namespace

int RunWeb(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  Bridge& page = ThePage();
  WebHost host(options.runFor, options.keys, page.snaps);
  page.host = &host;
  const int status = system(host, options, stats);
  host.SetSettingsSaver({});
  host.PresentLast();
  stats.frames = host.frames();
  for (const std::string& message : host.ScriptErrors()) {
    std::fprintf(stderr, "zentrova: %s\n", message.c_str());
  }
  page.host = nullptr;
  zentrova_js_ended(status, options.stats ? FormatStats(stats).c_str() : "");
  return status;
}

void SetSettingsSaver(std::function<void()> save) {
  if (ThePage().host) ThePage().host->SetSettingsSaver(std::move(save));
}

}  // namespace zentrova::hosts

using zentrova::hosts::ThePage;

namespace {
int KeyId(const char* code) {
  return static_cast<int>(std::hash<std::string_view>{}(code));
}
}  // namespace

// The page's entry points.
extern "C" {

// A keydown: 0 not ours (let the browser have it), 1 typed, 2 fullscreen, 3 screenshot.
// Modifiers: 1 Alt, 2 Ctrl, 4 Shift, 8 AltGr, 16 a repeat of the browser's.
EMSCRIPTEN_KEEPALIVE int zentrova_key(const char* code, const char* key, int modifiers) {
  using zentrova::hosts::DomKeyAction;
  zentrova::hosts::DomKey event{code,
                                key,
                                (modifiers & 1) != 0,
                                (modifiers & 2) != 0,
                                (modifiers & 4) != 0,
                                (modifiers & 8) != 0};
  if (BrowserKeeps(event)) return 0;
  const DomKeyAction action = MapDomKey(event);
  switch (action.kind) {
    case DomKeyAction::Kind::kNone:
      return 0;
    case DomKeyAction::Kind::kPair:
      if (ThePage().host && (modifiers & 16) == 0) {
        ThePage().host->KeyDown(KeyId(code), action.pair);
      }
      return 1;
    case DomKeyAction::Kind::kFullscreen:
      return 2;
    case DomKeyAction::Kind::kScreenshot:
      return 3;
  }
  return 0;
}

// A key came up; with no code, every key (the page lost the keyboard).
EMSCRIPTEN_KEEPALIVE void zentrova_key_up(const char* code) {
  auto* host = ThePage().host;
  if (host == nullptr) return;
  if (*code == 0) {
    host->AllKeysUp();
  } else {
    host->KeyUp(KeyId(code));
  }
}

// The canvas's box in device pixels (0 when not known). 0: no new frame; 1: presented; 2:
// nothing will change until zentrova_js_resume.
EMSCRIPTEN_KEEPALIVE int zentrova_present(int viewWidth, int viewHeight) {
  auto* host = ThePage().host;
  return host ? static_cast<int>(host->Present(viewWidth, viewHeight)) : 0;
}

// The PNG of the screen now, or of a named snap of the --keys script: its length; the bytes are
// at zentrova_buffer().
EMSCRIPTEN_KEEPALIVE int zentrova_screenshot() {
  auto& page = ThePage();
  page.buffer = page.host ? page.host->Screenshot() : std::vector<uint8_t>{};
  return static_cast<int>(page.buffer.size());
}
EMSCRIPTEN_KEEPALIVE int zentrova_snap(const char* name) {
  auto& page = ThePage();
  const auto it = page.snaps.find(name);
  page.buffer = it == page.snaps.end() ? std::vector<uint8_t>{} : it->second;
  return static_cast<int>(page.buffer.size());
}
EMSCRIPTEN_KEEPALIVE const uint8_t* zentrova_buffer() {
  return ThePage().buffer.data();
}
// The page goes away: the settings are written now, as the shutdown writes them; 1 when the run
// could (the page then copies the folder to the browser's storage).
EMSCRIPTEN_KEEPALIVE int zentrova_save_settings() {
  auto* host = ThePage().host;
  return host && host->SaveSettings() ? 1 : 0;
}

// Canvas pixels converted so far (for the page's measurements).
EMSCRIPTEN_KEEPALIVE double zentrova_converted() {
  auto* host = ThePage().host;
  return host ? static_cast<double>(host->converted()) : 0.0;
}

// The pairs typed into the PC so far, "character,scan " each (for the page's checks).
EMSCRIPTEN_KEEPALIVE const char* zentrova_typed() {
  auto& page = ThePage();
  if (page.host) page.text = page.host->TypedLog();
  return page.text.c_str();
}

}  // extern "C"
