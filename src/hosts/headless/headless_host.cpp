#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hosts/shared/signals.h"

namespace zentrova::hosts {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> script, std::optional<double> runForSeconds)
    : scriptKeys_(script), endsWithScript_(true), player_(script) {
  if (runForSeconds) endAt_ = static_cast<int64_t>(std::llround(*runForSeconds * 1e6));
}

void HeadlessHost::Replay(const Journal& journal) {
  calendarStart_ = journal.calendarStart;
  replay_.emplace(journal);
}

void HeadlessHost::KeepJournal(Journal header) {
  header.calendarStart = calendarStart_;
  keeper_.emplace(std::move(header));
}

uint32_t HeadlessHost::CalendarSeconds() {
  return calendarStart_ + static_cast<uint32_t>(now_ / 1'000'000);
}

void HeadlessHost::SetKeys(const std::vector<pc::KeyPair>& keys) {
  std::vector<ScriptStep> steps;
  for (const pc::KeyPair& key : keys) steps.push_back({ScriptStep::Kind::kKey, key, 0, {}});
  scriptKeys_ = ScriptKeys(steps);
  player_.Replace(std::move(steps));
}

bool HeadlessHost::Answer(bool goOn) {
  if (goOn || over_) return goOn;
  over_ = true;
  endCall_ = calls_;
  if (keeper_) keeper_->End(now_, calls_);
  return false;
}

void HeadlessHost::PlayScript(pc::Pc& pc) {
  const bool empty = pc.KeyboardEmpty();
  player_.OnLook(pc, now_);
  scriptKeys_.Note(empty, pc, [&](pc::KeyPair key) { Note(key); });
}

bool HeadlessHost::PastEnd() {
  if (EndSignalled()) return true;
  if (endAt_ && now_ >= *endAt_) {
    now_ = *endAt_;
    return true;
  }
  return false;
}

bool HeadlessHost::WaitUntil(pc::Pc& pc, int64_t micros) {
  ++calls_;
  if (replay_) return ReplayWaitUntil(pc, micros);
  if (micros > now_) now_ = micros;
  return Answer(!PastEnd());
}

bool HeadlessHost::Look(pc::Pc& pc) {
  ++calls_;
  if (replay_) return ReplayLook(pc);
  now_ += kPollMicros;
  if (PastEnd()) return Answer(false);
  PlayScript(pc);
  // Without --run-for the run ends once the script is used up and its last key was taken.
  return Answer(!(endsWithScript_ && player_.Finished(now_) && !endAt_ && pc.KeyboardEmpty()));
}

bool HeadlessHost::WaitForKey(pc::Pc& pc) {
  ++calls_;
  if (replay_) return ReplayWaitForKey(pc);
  for (;;) {
    PlayScript(pc);
    if (!pc.KeyboardEmpty()) return Answer(true);
    if (player_.Finished(now_)) {
      // Nothing will ever be typed: the run ends now, or at its --run-for time.
      if (endAt_) now_ = std::max(now_, *endAt_);
      return Answer(false);
    }
    // A pause is pending: let virtual time run to its end.
    now_ = std::max(now_, player_.DueAt());
    if (PastEnd()) return Answer(false);
  }
}

// A replay keeps the real-time host's rules, whichever host the journal came from: keys at the
// first look or key wait that reaches their moment, a key wait jumping to the next key's, and
// nothing more once the run is over.
bool HeadlessHost::ReplayEnds() const {
  return EndSignalled() || (endAt_ && now_ >= *endAt_) || replay_->EndsAt(calls_, now_);
}

void HeadlessHost::TypeDue(pc::Pc& pc) {
  replay_->TypeDue(pc, now_, [&](const JournalKey& key) { Note(key.key); });
}

bool HeadlessHost::ReplayWaitUntil(pc::Pc&, int64_t micros) {
  if (over_) return false;
  if (!EndSignalled()) {
    now_ = std::max(now_, std::min({micros, endAt_.value_or(INT64_MAX), replay_->EndMicros()}));
  }
  return Answer(!ReplayEnds());
}

bool HeadlessHost::ReplayLook(pc::Pc& pc) {
  if (over_) return false;
  now_ += kPollMicros;
  TypeDue(pc);
  return Answer(!ReplayEnds());
}

bool HeadlessHost::ReplayWaitForKey(pc::Pc& pc) {
  if (over_) return false;
  for (;;) {
    if (EndSignalled()) return Answer(false);
    if (replay_->EndsAt(calls_, now_)) {
      // The call the journal's run ended at: at the end's moment, with the keys typed then.
      now_ = std::max(now_, replay_->EndMicros());
      TypeDue(pc);
      return Answer(false);
    }
    TypeDue(pc);
    if (pc.KeysWaiting() > 0) return Answer(!ReplayEnds());
    const std::optional<int64_t> next = replay_->NextAt();
    // Nothing more will be typed: the journal's run went on from here by no key of its own.
    if (!next || *next <= now_) return Answer(false);
    now_ = std::min(*next, endAt_.value_or(INT64_MAX));
    if (endAt_ && now_ >= *endAt_) return Answer(false);
  }
}

int RunHeadless(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  HeadlessHost host(options.keys, options.runFor);
  if (options.replay) host.Replay(*options.replay);
  if (!options.journal.empty()) host.KeepJournal(JournalOf(options));
  const Signals signals;
  const int status = system(host, options, stats);
  for (const std::string& message : host.player().Errors()) {
    std::fprintf(stderr, "zentrova: %s\n", message.c_str());
  }
  return FinishJournal(options, host.KeptJournal(), host.ReplayDeparture(), status);
}

}  // namespace zentrova::hosts
