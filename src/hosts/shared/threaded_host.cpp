#include "hosts/shared/threaded_host.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace zentrova::hosts {

namespace {
// A wait at least this long lets a display refresh pass: leave the display a fresh frame first.
constexpr int64_t kPublishBeforeWaitMicros = 16'000;
}  // namespace

ThreadedHost::ThreadedHost(std::optional<double> runForSeconds, std::vector<ScriptStep> script)
    : start_(Clock::now()),
      runForMicros_(runForSeconds ? std::llround(*runForSeconds * 1e6) : INT64_MAX),
      staging_(std::make_unique<pc::Frame>()),
      slot_(std::make_unique<pc::Frame>()) {
  if (!script.empty()) script_.emplace(std::move(script));
}

int64_t ThreadedHost::Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
}

uint32_t ThreadedHost::CalendarSeconds() {
  return static_cast<uint32_t>(std::time(nullptr));
}

ThreadedHost::Clock::time_point ThreadedHost::TimeOf(int64_t micros) const {
  // Far enough for "never" without overflowing the clock's representation.
  constexpr int64_t kFar = int64_t{1} << 50;
  return start_ + std::chrono::microseconds(std::min(micros, kFar));
}

bool ThreadedHost::Ended() {
  if (ended_.load(std::memory_order_relaxed)) return true;
  if (runForMicros_ != INT64_MAX && Micros() >= runForMicros_) {
    ended_.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

bool ThreadedHost::EndRequested() {
  std::lock_guard lock(mutex_);
  return endRequested_;
}

void ThreadedHost::Serve(pc::Pc& pc) {
  typematicDelayMs_.store(pc.TypematicDelayMs(), std::memory_order_relaxed);
  typematicRate_.store(pc.TypematicRate(), std::memory_order_relaxed);
  if (wantFrame_.load(std::memory_order_relaxed) && wantFrame_.exchange(false)) Publish(pc);
}

void ThreadedHost::Publish(pc::Pc& pc) {
  pc.Snapshot(*staging_);
  std::lock_guard lock(mutex_);
  std::swap(staging_, slot_);
  fresh_ = true;
}

bool ThreadedHost::TakeFrame(std::unique_ptr<pc::Frame>& frame) {
  if (!frame) frame = std::make_unique<pc::Frame>();
  std::lock_guard lock(mutex_);
  if (!fresh_) return false;
  std::swap(frame, slot_);
  fresh_ = false;
  return true;
}

void ThreadedHost::TypeWaitingKeys(pc::Pc& pc) {
  if (!keysPending_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex_);
  // Keys beyond a full buffer are lost, as on the PC.
  for (const pc::KeyPair key : keys_) pc.TypeKey(key);
  keys_.clear();
  keysPending_.store(false, std::memory_order_release);
}

bool ThreadedHost::Look(pc::Pc& pc) {
  Serve(pc);
  TypeWaitingKeys(pc);
  if (script_) script_->OnLook(pc, Micros());
  return !Ended();
}

bool ThreadedHost::WaitUntil(pc::Pc& pc, int64_t micros) {
  Serve(pc);
  if (Ended()) return false;
  const int64_t now = Micros();
  if (micros <= now) return true;
  const bool longWait = micros - now >= kPublishBeforeWaitMicros;
  if (longWait) {
    Publish(pc);
    Block();
  }
  {
    std::unique_lock lock(mutex_);
    wakeUp_.wait_until(lock, TimeOf(std::min(micros, runForMicros_)),
                       [&] { return endRequested_; });
  }
  if (longWait) Unblock();
  return !Ended();
}

bool ThreadedHost::WaitForKey(pc::Pc& pc) {
  Serve(pc);
  Publish(pc);
  Block();
  while (true) {
    if (Ended()) break;
    TypeWaitingKeys(pc);
    if (script_) script_->OnLook(pc, Micros());
    if (pc.KeysWaiting() > 0) break;
    int64_t until = runForMicros_;
    if (script_ && !script_->Done())
      until = std::min(until, std::max(script_->DueAt(), Micros() + 1000));
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return endRequested_ || !keys_.empty(); };
    if (until == INT64_MAX) {
      wakeUp_.wait(lock, ready);
    } else {
      wakeUp_.wait_until(lock, TimeOf(until), ready);
    }
  }
  Unblock();
  return !Ended();
}

void ThreadedHost::Block() {
  blocked_.store(true);
}

void ThreadedHost::Unblock() {
  blocked_.store(false);
  if (displayAsleep_.exchange(false) && wake_) wake_();
}

bool ThreadedHost::MaySleep() {
  displayAsleep_.store(true);
  bool fresh;
  {
    std::lock_guard lock(mutex_);
    fresh = fresh_;
  }
  // Checked after announcing the sleep: an Unblock from now on sees the announcement.
  if (fresh || !blocked_.load()) {
    displayAsleep_.store(false);
    return false;
  }
  return true;
}

void ThreadedHost::ToneChanged(int hertz) {
  tone_.store(hertz, std::memory_order_relaxed);
  if (wake_) wake_();
}

const std::vector<std::string>& ThreadedHost::ScriptErrors() const {
  static const std::vector<std::string> kNone;
  return script_ ? script_->Errors() : kNone;
}

void ThreadedHost::PushKey(pc::KeyPair key) {
  std::lock_guard lock(mutex_);
  keys_.push_back(key);
  keysPending_.store(true, std::memory_order_release);
  wakeUp_.notify_all();
}

void ThreadedHost::RequestEnd() {
  std::lock_guard lock(mutex_);
  endRequested_ = true;
  ended_.store(true, std::memory_order_relaxed);
  wakeUp_.notify_all();
}

}  // namespace zentrova::hosts
