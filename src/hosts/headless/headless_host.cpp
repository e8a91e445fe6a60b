#include "hosts/headless/headless_host.h"

#include <cmath>
#include <cstdio>

#include "hosts/shared/signals.h"

namespace zentrova::hosts {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> script, std::optional<double> runForSeconds)
    : endsWithScript_(true), player_(std::move(script)) {
  if (runForSeconds) endAt_ = static_cast<int64_t>(std::llround(*runForSeconds * 1e6));
}

uint32_t HeadlessHost::CalendarSeconds() {
  return kEpoch + static_cast<uint32_t>(now_ / 1'000'000);
}

void HeadlessHost::SetKeys(const std::vector<pc::KeyPair>& keys) {
  std::vector<ScriptStep> steps;
  for (const pc::KeyPair& key : keys) steps.push_back({ScriptStep::Kind::kKey, key, 0, {}});
  player_.Replace(std::move(steps));
}

bool HeadlessHost::PastEnd() {
  if (EndSignalled()) return true;
  if (endAt_ && now_ >= *endAt_) {
    now_ = *endAt_;
    return true;
  }
  return false;
}

bool HeadlessHost::WaitUntil(pc::Pc&, int64_t micros) {
  if (micros > now_) now_ = micros;
  return !PastEnd();
}

bool HeadlessHost::Look(pc::Pc& pc) {
  now_ += kPollMicros;
  if (PastEnd()) return false;
  player_.OnLook(pc, now_);
  // Without --run-for the run ends once the script is used up and its last key was taken.
  return !(endsWithScript_ && player_.Finished(now_) && !endAt_ && pc.KeyboardEmpty());
}

bool HeadlessHost::WaitForKey(pc::Pc& pc) {
  for (;;) {
    player_.OnLook(pc, now_);
    if (!pc.KeyboardEmpty()) return true;
    if (player_.Finished(now_)) {
      // Nothing will ever be typed: the run ends now, or at its --run-for time.
      if (endAt_) now_ = std::max(now_, *endAt_);
      return false;
    }
    // A pause is pending: let virtual time run to its end.
    now_ = std::max(now_, player_.DueAt());
    if (PastEnd()) return false;
  }
}

int RunHeadless(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  HeadlessHost host(options.keys, options.runFor);
  const Signals signals;
  const int status = system(host, options, stats);
  for (const std::string& message : host.player().Errors()) {
    std::fprintf(stderr, "zentrova: %s\n", message.c_str());
  }
  return status;
}

}  // namespace zentrova::hosts
