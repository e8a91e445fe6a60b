/*
 * Keeps two frames that trade places: Take swaps a new one into shown_, and Paint compares it with
 * painted_, paints the difference and swaps the two. Between frames Tick watches the blink phase
 * alone.
 */
#include "hosts/window/frame_painter.h"

#include <utility>

namespace zentrova::hosts {

void FramePainter::Take(std::unique_ptr<pc::Frame>& frame, int64_t nowMicros) {
  // The caller's spare is whatever shown_ held, with its old contents.
  std::swap(frame, shown_);
  latestPainted_ = false;
  haveFrame_ = true;
  blinks_ = DependsOnBlink(*shown_);
  phase_ = BlinkPhaseAt(nowMicros);
  pending_ = true;
}

void FramePainter::Tick(int64_t nowMicros) {
  if (blinks_ && BlinkPhaseAt(nowMicros) != phase_) {
    phase_ = BlinkPhaseAt(nowMicros);
    pending_ = true;
  }
}

const pc::Frame* FramePainter::Latest() const {
  if (!haveFrame_) return nullptr;
  return latestPainted_ ? painted_.get() : shown_.get();
}

bool FramePainter::Paint(int width, int height, uint32_t* pixels, int pitch) {
  const pc::Frame& latest = latestPainted_ ? *painted_ : *shown_;
  if (canvas_.Arrange(width, height, PictureSizeOf(latest), integerScale_)) {
    paintWhole_ = true;
  }
  paintedRects_.clear();
  // A whole damage (a mode switch) sends the whole output too.
  if (paintWhole_) {
    canvas_.PaintWhole(latest, phase_, pixels, pitch);
    paintedRects_.push_back({0, 0, width, height});
  } else {
    FindDamage(*painted_, paintedPhase_, latest, phase_, damage_);
    // Leaves painted_ and its phase as they were: they still describe what the output shows, and
    // the next paint compares with them.
    if (damage_.Empty()) return false;
    paintWhole_ = damage_.whole;
    canvas_.PaintDamage(latest, phase_, damage_, pixels, pitch, paintedRects_);
    if (paintedRects_.empty()) return false;
  }
  paintedWhole_ = paintWhole_;
  paintWhole_ = false;
  if (!latestPainted_) {
    std::swap(painted_, shown_);
    latestPainted_ = true;
  }
  paintedPhase_ = phase_;
  return true;
}

}  // namespace zentrova::hosts
