#pragma once
// The PC's clock on a real-time front-end. The PC runs on virtual time as on the headless host (a
// wait jumps, a look costs a microsecond), so the animation keeps the system's own pace whatever
// the machine's load; it is held back only where its virtual time gets ahead of real time, and
// then at most once a refresh: it sleeps until real time has caught up. Time lost beyond
// kMaxLagMicros (a stalled machine, a stopped terminal, a hidden tab) is dropped, not run in a
// burst. Pure arithmetic: the caller reads the real clock and sleeps.

#include <cstdint>

namespace zentrova::hosts {

class PacedClock {
 public:
  // What a key poll costs, as on the headless host.
  static constexpr int64_t kLookMicros = 1;
  // The most real time the PC catches up at full speed.
  static constexpr int64_t kMaxLagMicros = 100'000;
  // The VGA's refresh: where nothing paces the display, the PC syncs this often.
  static constexpr int64_t kDefaultPeriodMicros = 1'000'000 / 70;

  // `realMicros`: the real clock at the start, when virtual time is 0.
  explicit PacedClock(int64_t realMicros = 0) : offset_(realMicros) {}

  int64_t now() const { return now_; }
  void Look() { now_ += kLookMicros; }
  void AdvanceTo(int64_t micros) {
    if (micros > now_) now_ = micros;
  }
  // The PC syncs once per period of its virtual time.
  void SetPeriod(int64_t periodMicros) { period_ = periodMicros > 0 ? periodMicros : period_; }
  // Cheap, for every callback: whether the clock should be held against real time now.
  bool SyncDue() const { return now_ >= syncAt_; }
  // Given the real clock, how long the PC must sleep for real time to reach its virtual time
  // (0 when it is behind); drops lag beyond the cap and sets the next sync.
  int64_t Sync(int64_t realMicros);
  // The real clock at which the virtual time `micros` falls, as things stand, and back.
  int64_t RealAt(int64_t micros) const { return micros + offset_; }
  int64_t VirtualAt(int64_t realMicros) const { return realMicros - offset_; }
  // The next sync at virtual time `micros` instead of the period's end: a display's refresh.
  void SyncAt(int64_t micros) { syncAt_ = micros; }
  // After a wait for something real (a key): virtual time catches up with real time at once,
  // none of the time waited run by the PC.
  void Resume(int64_t realMicros);

 private:
  int64_t now_ = 0;
  int64_t offset_;  // real time = virtual time + offset while the PC keeps pace
  int64_t syncAt_ = 0;
  int64_t period_ = kDefaultPeriodMicros;
};

}  // namespace zentrova::hosts
