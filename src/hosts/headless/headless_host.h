#pragma once
// The headless host: no display, a virtual clock, keys from a script. A run of minutes takes
// milliseconds and is exactly reproducible. It is the one virtual-clock host: the tests and the
// benchmarks run the PC on it too, so what they see is what --headless does.

#include <optional>
#include <vector>

#include "hosts/shared/journal.h"
#include "hosts/shared/run_options.h"
#include "hosts/shared/script_player.h"
#include "hosts/shared/system_entry.h"
#include "pc/host.h"

namespace zentrova::hosts {

class HeadlessHost : public pc::Host {
 public:
  // The virtual calendar starts at a fixed moment, so a seeded run is the same every time.
  static constexpr uint32_t kEpoch = 1'000'000'000u;
  // Each key poll costs this much virtual time, so time passes even when nothing sleeps.
  static constexpr int64_t kPollMicros = 1;

  // No script and no end: a look never ends the run, a key wait with no key left does.
  HeadlessHost() : player_({}) {}
  // The --headless run: ends at `runForSeconds`, or without it once the script is used up.
  HeadlessHost(std::vector<ScriptStep> script, std::optional<double> runForSeconds);

  // Plays `journal` (which must outlive the host) in place of a script: its calendar, its keys,
  // its end; once over, a call does nothing but answer false.
  void Replay(const Journal& journal);
  // Keeps the run's journal from `header` (the calendar's start is the host's; after Replay).
  void KeepJournal(Journal header);
  const Journal* KeptJournal() const { return keeper_ ? &keeper_->journal() : nullptr; }
  // What a replay that went another way than its journal says; empty otherwise.
  std::string ReplayDeparture() const { return replay_ ? replay_->Departure(endCall_) : ""; }

  int64_t Micros() override { return now_; }
  uint32_t CalendarSeconds() override;
  bool WaitUntil(pc::Pc& pc, int64_t micros) override;
  bool Look(pc::Pc& pc) override;
  bool WaitForKey(pc::Pc& pc) override;

  ScriptPlayer& player() { return player_; }
  // Moves the virtual clock (tests put it inside or outside a retrace).
  void SetMicros(int64_t micros) { now_ = micros; }
  // The keys still to be typed are these, one at a look into an empty keyboard.
  void SetKeys(const std::vector<pc::KeyPair>& keys);
  // Keys of the script not yet typed.
  size_t KeysLeft() const { return player_.KeysLeft(); }

 private:
  bool PastEnd();
  // The first false answer is the run's end.
  bool Answer(bool goOn);
  void Note(pc::KeyPair key) {
    if (keeper_) keeper_->Key(now_, key);
  }
  void PlayScript(pc::Pc& pc);
  bool ReplayEnds() const;
  bool ReplayWaitUntil(pc::Pc& pc, int64_t micros);
  bool ReplayLook(pc::Pc& pc);
  bool ReplayWaitForKey(pc::Pc& pc);
  void TypeDue(pc::Pc& pc);

  int64_t now_ = 0;
  uint32_t calendarStart_ = kEpoch;
  uint64_t calls_ = 0;
  bool over_ = false;
  uint64_t endCall_ = 0;
  std::optional<JournalKeeper> keeper_;
  std::optional<JournalPlayer> replay_;
  ScriptKeys scriptKeys_{{}};
  std::optional<int64_t> endAt_;
  bool endsWithScript_ = false;
  ScriptPlayer player_;
};

// Runs the program on the headless host; returns the exit status.
int RunHeadless(const RunOptions& options, RunStats& stats, const SystemEntry& system);

}  // namespace zentrova::hosts
