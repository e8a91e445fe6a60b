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
  if (!script.empty()) {
    scriptKeys_.emplace(script);
    script_.emplace(std::move(script));
  }
}

void ThreadedHost::Replay(const Journal& journal) {
  calendarStart_ = journal.calendarStart;
  player_.emplace(journal);
}

void ThreadedHost::KeepJournal(Journal header) {
  header.calendarStart = calendarStart_;
  keeper_.emplace(std::move(header));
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
  if (clock_.now() >= runForMicros_ || (player_ && player_->EndsAt(calls_, clock_.now()))) {
    ended_.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

bool ThreadedHost::Begin() {
  if (over_) return false;
  ++calls_;
  return true;
}

bool ThreadedHost::Answer() {
  if (!Ended()) return true;
  over_ = true;
  endCall_ = calls_;
  if (keeper_) keeper_->End(clock_.now(), calls_);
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
  // A key the display brought is taken and answered before the batch ends, so that the answer
  // shows at the display's next refresh even where the system first waits for a retrace.
  if (clock_.now() < runOnUntil_ && (answering_ || keysPending_.load(std::memory_order_acquire))) {
    return;
  }
  clock_.SetPeriod(periodMicros_.load(std::memory_order_relaxed));
  const int64_t real = RealMicros();
  const int64_t sleepMicros = clock_.Sync(real);
  if (int64_t refresh = refreshAt_.load(std::memory_order_acquire); refresh >= 0) {
    // Driven by the display: the batch runs to the virtual time of its latest refresh, or of the
    // one the PC expects next and woke for on its own.
    refresh = std::max(refresh, ownRefresh_);
    const int64_t target = clock_.VirtualAt(refresh);
    if (clock_.now() < target) {
      clock_.SyncAt(target);
      return;
    }
    AwaitRefresh(pc, refresh);
    return;
  }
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

void ThreadedHost::AwaitRefresh(pc::Pc& pc, int64_t doneFor) {
  if (answered_) {
    // The answer to a key: the display shows it at once rather than at its next refresh.
    answered_ = false;
    wantFrame_.store(false, std::memory_order_relaxed);
    Publish(pc);
    answerWaiting_.store(true, std::memory_order_release);
    if (wake_) wake_();
  }
  if (wantFrame_.load(std::memory_order_relaxed) && wantFrame_.exchange(false)) Publish(pc);
  const int64_t period = periodMicros_.load(std::memory_order_relaxed);
  const int64_t due = clock_.RealAt(clock_.now());
  {
    // Every refresh before `due` finds its batch done: the PC is past it already.
    std::lock_guard lock(mutex_);
    batchFor_ = doneFor;
    doneUntil_ = due;
  }
  batchDone_.notify_all();
  // Ahead by more than the display's next refresh (a long step delay, a timed screen): the
  // display gets the frame at once and may sleep through the wait.
  const bool longWait = due - doneFor > 2 * period;
  if (longWait) {
    Publish(pc);
    Block();
  }
  // The first refresh on the display's grid past the PC's time: the PC wakes for it on its own,
  // so that the display, which looks a little later (kTakeLagMicros), finds its batch done and
  // waits for nothing. A refresh the display asks for off that grid lets it go on sooner.
  const int64_t own = doneFor + ((due - doneFor) / period + 1) * period;
  int64_t next = doneFor;
  bool keys = false;
  {
    std::unique_lock lock(mutex_);
    wakeUp_.wait_until(lock, TimeOf(own), [&] {
      next = refreshAt_.load(std::memory_order_acquire);
      // In a long wait the system cannot look for a key before the wait's end anyway.
      keys = !longWait && keysPending_.load(std::memory_order_acquire);
      return endRequested_ || keys || (next > doneFor && clock_.VirtualAt(next) > clock_.now());
    });
    doneUntil_ = -1;
  }
  if (longWait) Unblock();
  if (next > doneFor && clock_.VirtualAt(next) > clock_.now()) {
    ownRefresh_ = next;
    clock_.SyncAt(clock_.VirtualAt(next));
  } else if (keys) {
    // A key came between refreshes: the PC takes it at its next look and runs on to the answer.
    runOnUntil_ = clock_.now() + AnswerMicros();
    clock_.SyncAt(clock_.now());
  } else {
    ownRefresh_ = own;
    clock_.SyncAt(clock_.VirtualAt(own));
  }
}

int64_t ThreadedHost::AnswerMicros() const {
  return std::max(periodMicros_.load(std::memory_order_relaxed), PacedClock::kDefaultPeriodMicros);
}

void ThreadedHost::RunTo(int64_t realMicros, int64_t waitMicros) {
  std::unique_lock lock(mutex_);
  const auto done = [&] {
    return batchFor_ >= realMicros || doneUntil_ >= realMicros || endRequested_ || blocked_.load();
  };
  // Done already, the PC having woken for this refresh on its own: no wake for either thread.
  if (done()) return;
  refreshAt_.store(realMicros, std::memory_order_release);
  lock.unlock();
  wakeUp_.notify_all();
  lock.lock();
  batchDone_.wait_until(lock, TimeOf(realMicros + waitMicros), done);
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
  for (const pc::KeyPair key : keys_) {
    pc.TypeKey(key);
    Note(key);
  }
  if (!keys_.empty()) {
    answering_ = true;
    runOnUntil_ = clock_.now() + AnswerMicros();
  }
  keys_.clear();
  keysPending_.store(false, std::memory_order_release);
}

void ThreadedHost::Note(pc::KeyPair key) {
  if (keeper_) keeper_->Key(clock_.now(), key);
}

void ThreadedHost::TypeKeys(pc::Pc& pc) {
  if (player_) {
    player_->TypeDue(pc, clock_.now(), [&](const JournalKey& key) { Note(key.key); });
  } else {
    TypeWaitingKeys(pc);
  }
  if (!script_) return;
  const bool empty = pc.KeyboardEmpty();
  script_->OnLook(pc, clock_.now());
  scriptKeys_->Note(empty, pc, [&](pc::KeyPair key) { Note(key); });
}

bool ThreadedHost::Look(pc::Pc& pc) {
  if (!Begin()) return false;
  clock_.Look();
  if (answering_ && pc.KeyboardEmpty()) {
    // The system has taken the key and looks for the next one: its answer is complete, the
    // batch may end here.
    answering_ = false;
    answered_ = true;
    clock_.SyncAt(clock_.now());
  }
  Serve(pc);
  TypeKeys(pc);
  Pace(pc);
  return Answer();
}

bool ThreadedHost::WaitUntil(pc::Pc& pc, int64_t micros) {
  if (!Begin()) return false;
  Serve(pc);
  // Ended from outside: the clock stops where the end found it.
  if (!ended_.load(std::memory_order_relaxed)) {
    const int64_t end = player_ ? player_->EndMicros() : INT64_MAX;
    clock_.AdvanceTo(std::min({micros, runForMicros_, end}));
    Pace(pc);
  }
  return Answer();
}

bool ThreadedHost::SleepTo(int64_t micros) {
  SleepUntil(clock_.RealAt(micros));
  if (EndRequested()) return false;
  clock_.AdvanceTo(micros);
  return true;
}

bool ThreadedHost::ReplayKeyWait(pc::Pc& pc) {
  for (;;) {
    if (ended_.load(std::memory_order_relaxed)) return false;
    if (player_->EndsAt(calls_, clock_.now())) {
      // The call the journal's run ended at: at the end's moment, with the keys typed then.
      if (SleepTo(player_->EndMicros())) TypeKeys(pc);
      return false;
    }
    TypeKeys(pc);
    if (pc.KeysWaiting() > 0) return true;
    const std::optional<int64_t> next = player_->NextAt();
    if (!next || *next <= clock_.now()) return false;
    if (!SleepTo(std::min(*next, runForMicros_)) || clock_.now() >= runForMicros_) return false;
  }
}

bool ThreadedHost::WaitForKey(pc::Pc& pc) {
  if (!Begin()) return false;
  // The system waits for a key: it has answered the last one, and the display gets this frame.
  answering_ = false;
  answered_ = false;
  Serve(pc);
  Publish(pc);
  Block();
  if (player_) {
    // Nothing more will be typed: the journal's run went on from here by no key of its own, so
    // the replay ends here.
    if (!ReplayKeyWait(pc)) ended_.store(true, std::memory_order_relaxed);
    Unblock();
    return Answer();
  }
  // A key wait costs a microsecond, as a look does: a key typed in it falls after the look
  // before it, so a replay (which jumps to each key's moment) types it in the same call.
  clock_.Look();
  while (true) {
    // The clock follows real time while the PC waits: --run-for and the script's pauses run on.
    clock_.Resume(RealMicros());
    if (Ended()) break;
    TypeKeys(pc);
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
  return Answer();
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
  // A replay's keys are the journal's.
  if (player_) return;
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
