#pragma once
// Plays a --keys script: a key is typed at a look once the previous key was taken, pauses run on
// the host's clock, a snap is taken where a key in its place would be typed.

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "pc/pc.h"

namespace zentrova::hosts {

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

  // The program looks for a key at host time `now`. Takes the snaps that are due and types at
  // most one key, only into an empty buffer.
  void OnLook(pc::Pc& pc, int64_t now);
  // Every step has been played.
  bool Done() const { return next_ >= steps_.size(); }
  // Host time at which the next step becomes due (now or earlier when nothing is pending).
  int64_t DueAt() const { return dueAt_; }
  // Messages of snaps that could not be written.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  int64_t dueAt_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace zentrova::hosts
