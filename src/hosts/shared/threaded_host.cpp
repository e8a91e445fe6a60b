#include "hosts/shared/threaded_host.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace zentrova::hosts {

ThreadedHost::ThreadedHost(std::optional<double> runForSeconds, std::vector<ScriptStep> script)
    : start_(Clock::now()),
      calendarStart_(static_cast<uint32_t>(std::time(nullptr))),
      runForMicros_(runForSeconds ? std::llround(*runForSeconds * 1e6) : INT64_MAX),
      staging_(std::make_unique<pc::Frame>()),
      slot_(std::make_unique<pc::Frame>()) {
  if (!script.empty()) script_.emplace(std::move(script));
}

int64_t ThreadedHost::RealMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
}

uint32_t ThreadedHost::CalendarSeconds() {
  return calendarStart_ + static_cast<uint32_t>(clock_.now() / 1'000'000);
}

ThreadedHost::Clock::time_point ThreadedHost::TimeOf(int64_t realMicros) const {
  // Far enough for "never" without overflowing the clock's representation.
  constexpr int64_t kFar = int64_t{1} << 50;
  return start_ + std::chrono::microseconds(std::min(realMicros, kFar));
}

bool ThreadedHost::Ended() {
  if (ended_.load(std::memory_order_relaxed)) return true;
  if (clock_.now() >= runForMicros_) {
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
}

void ThreadedHost::Pace(pc::Pc& pc) {
  if (!clock_.SyncDue()) return;
  clock_.SetPeriod(periodMicros_.load(std::memory_order_relaxed));
  const int64_t real = RealMicros();
  const int64_t sleepMicros = clock_.Sync(real);
  // The end of a batch: the newest complete frame is the one the display should show.
  if (wantFrame_.load(std::memory_order_relaxed) && wantFrame_.exchange(false)) Publish(pc);
  if (sleepMicros <= 0) return;
  // Longer than the pause the PC makes every refresh (a long step delay, a timed screen): the
  // display gets the frame at once and may sleep through the wait.
  const bool longWait = sleepMicros > 2 * periodMicros_.load(std::memory_order_relaxed);
  if (longWait) {
    Publish(pc);
    Block();
  }
  SleepUntil(real + sleepMicros);
  if (longWait) Unblock();
}

void ThreadedHost::SleepUntil(int64_t realMicros) {
  std::unique_lock lock(mutex_);
  wakeUp_.wait_until(lock, TimeOf(realMicros), [&] { return endRequested_; });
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
  clock_.Look();
  Serve(pc);
  TypeWaitingKeys(pc);
  if (script_) script_->OnLook(pc, clock_.now());
  Pace(pc);
  return !Ended();
}

bool ThreadedHost::WaitUntil(pc::Pc& pc, int64_t micros) {
  Serve(pc);
  if (Ended()) return false;
  clock_.AdvanceTo(std::min(micros, runForMicros_));
  Pace(pc);
  return !Ended();
}

bool ThreadedHost::WaitForKey(pc::Pc& pc) {
  Serve(pc);
  Publish(pc);
  Block();
  while (true) {
    // The clock follows real time while the PC waits: --run-for and the script's pauses run on.
    clock_.Resume(RealMicros());
    if (Ended()) break;
    TypeWaitingKeys(pc);
    if (script_) script_->OnLook(pc, clock_.now());
    if (pc.KeysWaiting() > 0) break;
    int64_t until = runForMicros_;
    if (script_ && !script_->Done())
      until = std::min(until, std::max(script_->DueAt(), clock_.now() + 1000));
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return endRequested_ || !keys_.empty(); };
    if (until == INT64_MAX) {
      wakeUp_.wait(lock, ready);
    } else {
      wakeUp_.wait_until(lock, TimeOf(clock_.RealAt(until)), ready);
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
