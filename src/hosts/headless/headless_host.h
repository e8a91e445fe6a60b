#pragma once
// The headless host: no display, a virtual clock, keys from a script. A run of minutes takes
// milliseconds and is exactly reproducible.

#include <optional>

#include "hosts/common/run_options.h"
#include "hosts/common/script_player.h"
#include "pc/host.h"

namespace zentrova::hosts {

class HeadlessHost : public pc::Host {
 public:
  // The virtual calendar starts at a fixed moment, so a seeded run is the same every time.
  static constexpr uint32_t kEpoch = 1'000'000'000u;
  // Each key poll costs this much virtual time, so time passes even when nothing sleeps.
  static constexpr int64_t kPollMicros = 1;

  HeadlessHost(std::vector<ScriptStep> script, std::optional<double> runForSeconds);

  int64_t Micros() override { return now_; }
  uint32_t CalendarSeconds() override;
  bool WaitUntil(pc::Pc& pc, int64_t micros) override;
  bool Look(pc::Pc& pc) override;
  bool WaitForKey(pc::Pc& pc) override;

  ScriptPlayer& player() { return player_; }

 private:
  bool PastEnd();
  int64_t now_ = 0;
  std::optional<int64_t> endAt_;
  ScriptPlayer player_;
};

// Runs the program on the headless host; returns the exit status.
int RunHeadless(const RunOptions& options, RunStats& stats);

}  // namespace zentrova::hosts
