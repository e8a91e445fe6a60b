#pragma once
// The Host the system sees when it runs on a thread of its own, and the other side of it for
// the display thread: the latest frame, keys, the tone and the end of the run cross here.
// No SDL: the display thread drives it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hosts/shared/journal.h"
#include "hosts/shared/key_script.h"
#include "hosts/shared/paced_clock.h"
#include "hosts/shared/script_player.h"
#include "pc/frame.h"
#include "pc/host.h"
#include "pc/pc.h"

namespace zentrova::hosts {

// The PC runs on a virtual clock (PacedClock), as on the headless host, held back against real
// time once a display refresh; the calendar starts from the real date and runs on the same
// clock. While the PC waits for a key, its clock follows real time (a replay's jumps to the next
// key's moment, sleeping until real time gets there). Once the run is over, a call does nothing
// but answer false: no key reaches the PC after its end.
class ThreadedHost : public pc::Host {
 public:
  // `runForSeconds`: the run ends at that virtual time. `script`: the --keys steps.
  ThreadedHost(std::optional<double> runForSeconds, std::vector<ScriptStep> script);

  // --- before the run ---
  // Plays `journal` (which must outlive the host): its calendar, its keys at their moments in
  // place of the keys the display pushes, its end.
  void Replay(const Journal& journal);
  // Keeps the run's journal from `header` (the calendar's start is the host's; after Replay).
  void KeepJournal(Journal header);
  // --- after the run ---
  const Journal* KeptJournal() const { return keeper_ ? &keeper_->journal() : nullptr; }
  // What a replay that went another way than its journal says; empty otherwise.
  std::string ReplayDeparture() const { return player_ ? player_->Departure(endCall_) : ""; }

  // --- the PC's thread ---
  int64_t Micros() override { return clock_.now(); }
  uint32_t CalendarSeconds() override;
  bool WaitUntil(pc::Pc& pc, int64_t micros) override;
  bool Look(pc::Pc& pc) override;
  bool WaitForKey(pc::Pc& pc) override;
  void ToneChanged(int hertz) override;
  const std::vector<std::string>& ScriptErrors() const;

  // --- any other thread ---
  // The real clock since the host was made: the display's own timeline.
  int64_t RealMicros() const;
  // The display's refresh period: the PC syncs with real time once in it.
  void SetRefreshPeriod(int64_t micros) { periodMicros_.store(micros, std::memory_order_relaxed); }
  // At a display refresh (the real clock `realMicros`): the PC runs until its virtual time
  // reaches the refresh, leaves the frame and sleeps until the next one, so what it shows is the
  // newest complete frame and a key shows at the next refresh. Waits for that batch at most
  // `waitMicros` (not at all while the PC is in a long wait or a key wait). A display that never
  // calls it leaves the PC to pace itself on the real clock.
  // Once driven, the PC wakes on its own at each refresh of the grid of the latest one and the
  // refresh period: a display that passes its refreshes' scheduled moments on that grid and
  // calls kTakeLagMicros after them finds the batch done and waits for nothing.
  void RunTo(int64_t realMicros, int64_t waitMicros);
  // How long after a refresh's moment the display looks for its batch: the PC's wake and batch
  // take well under it.
  static constexpr int64_t kTakeLagMicros = 500;
  // Asks for a snapshot at the end of the PC's batch, when it next syncs with real time. The PC
  // also leaves one before every wait that blocks for longer than a display refresh, so a still
  // screen is always up to date.
  void RequestFrame() { wantFrame_.store(true, std::memory_order_relaxed); }
  // True once after the PC has left the frame that answers a key the display pushed (and woken
  // the display): shown at once, the answer does not wait for the next refresh.
  bool AnswerWaiting() { return answerWaiting_.exchange(false, std::memory_order_acquire); }
  // Swaps the latest frame the PC left into `frame`; false when none came since the last take.
  bool TakeFrame(std::unique_ptr<pc::Frame>& frame);
  void PushKey(pc::KeyPair key);
  // Ends the run from outside: every wait wakes and every callback answers false from now on.
  void RequestEnd();
  bool EndRequested();
  int ToneHertz() const { return tone_.load(std::memory_order_relaxed); }
  int TypematicDelayMs() const { return typematicDelayMs_.load(std::memory_order_relaxed); }
  int TypematicRate() const { return typematicRate_.load(std::memory_order_relaxed); }
  // Called on the PC's thread when the tone changes, when the run is over, when the PC leaves a
  // long wait while the display sleeps and when it has answered a key, so the display thread
  // can act at once.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }
  // The display may sleep until woken (no refreshes) while the PC is blocked in a long wait and
  // the frame it left there has been taken. True: sleep, the PC will wake it when it goes on.
  bool MaySleep();
  void Awake() { displayAsleep_.store(false); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point TimeOf(int64_t realMicros) const;
  bool Ended();
  // The start of a call from the PC: false once the run is over.
  bool Begin();
  // The end of a call: whether the run goes on (the first false is the run's end).
  bool Answer();
  void Serve(pc::Pc& pc);
  // Holds the PC back where its virtual time is ahead of real time, once a refresh.
  void Pace(pc::Pc& pc);
  // Sleeps until the real clock reads `realMicros` or the run is ended from outside.
  void SleepUntil(int64_t realMicros);
  // The end of a batch a refresh asked for: sleeps until a later refresh asks for more, or,
  // where none comes (the display asleep or gone), until real time passes the PC's time.
  void AwaitRefresh(pc::Pc& pc, int64_t doneFor);
  void Publish(pc::Pc& pc);
  void TypeWaitingKeys(pc::Pc& pc);
  // The keys of this moment: those the display pushed, or the replay's due ones; then the
  // script's.
  void TypeKeys(pc::Pc& pc);
  void Note(pc::KeyPair key);
  bool ReplayKeyWait(pc::Pc& pc);
  // The replay's jump to `micros`, once real time has got there; false when ended on the way.
  bool SleepTo(int64_t micros);
  void Block();
  void Unblock();
  // The most virtual time the PC runs past a refresh to answer a key.
  int64_t AnswerMicros() const;

  const Clock::time_point start_;
  uint32_t calendarStart_;
  const int64_t runForMicros_;  // INT64_MAX without --run-for
  PacedClock clock_;            // the PC's thread only
  std::optional<ScriptPlayer> script_;
  std::optional<ScriptKeys> scriptKeys_;
  std::optional<JournalKeeper> keeper_;
  std::optional<JournalPlayer> player_;
  uint64_t calls_ = 0;    // the PC's calls so far
  bool over_ = false;     // a call has answered false
  uint64_t endCall_ = 0;  // the call that did
  std::function<void()> wake_;
  std::unique_ptr<pc::Frame> staging_;  // the PC's thread only
  int64_t ownRefresh_ = -1;             // the refresh the PC woke for on its own (real clock)
  bool answering_ = false;              // a key the display brought is not answered yet
  bool answered_ = false;               // ... and now it is: its frame goes to the display
  int64_t runOnUntil_ = INT64_MIN;      // the virtual time a batch may run on to, for a key

  std::atomic<bool> wantFrame_{true};
  std::atomic<bool> answerWaiting_{false};
  std::atomic<bool> keysPending_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> blocked_{false};        // the PC waits long, its last frame published
  std::atomic<bool> displayAsleep_{false};  // the display waits for a wake
  std::atomic<int> tone_{0};
  std::atomic<int64_t> periodMicros_{PacedClock::kDefaultPeriodMicros};
  // The real time of the display's latest refresh; -1 until one comes (the PC paces itself).
  std::atomic<int64_t> refreshAt_{-1};
  std::atomic<int> typematicDelayMs_{500};
  std::atomic<int> typematicRate_{10};

  std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::condition_variable batchDone_;  // the display waits here for the PC's batch
  int64_t batchFor_ = -1;              // the refresh whose batch the PC finished
  int64_t doneUntil_ = -1;  // while the PC waits for a refresh: the real time of its clock
  bool endRequested_ = false;
  std::deque<pc::KeyPair> keys_;
  std::unique_ptr<pc::Frame> slot_;
  bool fresh_ = false;
};

// A real-time display's refreshes (the real clock): absolute deadlines a period apart, each
// looked at ThreadedHost::kTakeLagMicros after its moment, when the PC, which wakes for it on its
// own, has left its batch. A stall skips refreshes, never runs them in a burst.
class RefreshGrid {
 public:
  explicit RefreshGrid(int64_t first) : next_(first) {}
  // The next refresh's moment: the one to ask the host's batch for (RunTo).
  int64_t next() const { return next_; }
  // When the display looks for that refresh's batch; Due from then on.
  int64_t LookAt() const { return next_ + ThreadedHost::kTakeLagMicros; }
  bool Due(int64_t now) const { return now >= LookAt(); }
  // After a present at `now`: past the refresh when it was `due`, and never to one gone by.
  void Presented(int64_t now, int64_t period, bool due) {
    if (due) next_ += period;
    if (next_ <= now) next_ = now + period;
  }
  // The next refresh at `micros` instead (a frame that waited may go out at once).
  void MoveTo(int64_t micros) { next_ = micros; }

 private:
  int64_t next_;
};

}  // namespace zentrova::hosts
