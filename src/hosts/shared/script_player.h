#pragma once
// Plays a --keys script: a key is typed at a look once the previous key was taken, pauses run on
// the host's clock, a snap is taken where a key in its place would be typed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/shared/key_script.h"
#include "pc/pc.h"

namespace zentrova::hosts {

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

  // The program looks for a key at host time `now`. Takes the snaps that are due and types at
  // most one key, only into an empty buffer.
  void OnLook(pc::Pc& pc, int64_t now);
  // Plays these steps from now on, in place of those not yet played.
  void Replace(std::vector<ScriptStep> steps) {
    steps_ = std::move(steps);
    next_ = 0;
  }
  // Keys among the steps not yet played.
  size_t KeysLeft() const;
  // Every step has been played.
  bool Done() const { return next_ >= steps_.size(); }
  // Every step has been played and a closing pause has run out.
  bool Finished(int64_t now) const { return Done() && now >= dueAt_; }
  // Host time at which the next step becomes due (now or earlier when nothing is pending).
  int64_t DueAt() const { return dueAt_; }
  // Receives the snaps instead of files (tests keep the frames in memory).
  using SnapSink = std::function<void(const std::string& file, const pc::Frame& frame)>;
  void SetSnapSink(SnapSink sink) { snapSink_ = std::move(sink); }
  // Messages of snaps that could not be written.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  int64_t dueAt_ = 0;
  std::vector<std::string> errors_;
  SnapSink snapSink_;
};

}  // namespace zentrova::hosts
