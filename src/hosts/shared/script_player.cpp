/*
 * Carries a script forward a little at each look for a key, until a pause, a typed key or the
 * script's end stops it.
 */
#include "hosts/shared/script_player.h"

#include <cmath>

#include "hosts/shared/screenshot.h"

namespace zentrova::hosts {

size_t ScriptPlayer::KeysLeft() const {
  size_t keys = 0;
  for (size_t i = next_; i < steps_.size(); ++i) keys += steps_[i].kind == ScriptStep::Kind::kKey;
  return keys;
}

void ScriptPlayer::OnLook(pc::Pc& pc, int64_t now) {
  // Every step waits until the previous key was taken, so no flush can swallow a scripted key.
  while (next_ < steps_.size() && now >= dueAt_ && pc.KeyboardEmpty()) {
    const ScriptStep& step = steps_[next_++];
    switch (step.kind) {
      case ScriptStep::Kind::kPause:
        // The loop's test now fails until the pause is over: 0.5 seconds from 1000000 makes dueAt_
        // 1500000.
        dueAt_ = now + static_cast<int64_t>(std::llround(step.seconds * 1e6));
        break;
      case ScriptStep::Kind::kSnap: {
        pc::Frame frame;
        pc.Snapshot(frame);
        std::string error;
        if (snapSink_) {
          snapSink_(step.file, frame);
        } else if (!WriteScreenshot(frame, step.file, error)) {
          errors_.push_back(error);
        }
        break;
      }
      case ScriptStep::Kind::kKey:
        // Leaving here limits a look to one key; later steps, snaps included, wait for another
        // look.
        pc.TypeKey(step.key);
        return;
    }
  }
}

}  // namespace zentrova::hosts
