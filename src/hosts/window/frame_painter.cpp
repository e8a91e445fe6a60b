#include "hosts/window/frame_painter.h"

#include <utility>

namespace zentrova::hosts {

void FramePainter::Take(std::unique_ptr<pc::Frame>& frame, int64_t nowMicros) {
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

template <typename Whole, typename Part>
bool FramePainter::PaintWith(int width, int height, Whole paintWhole, Part paintDamage) {
  const pc::Frame& latest = latestPainted_ ? *painted_ : *shown_;
  if (canvas_.Arrange(width, height, PictureSizeOf(latest), integerScale_)) {
    paintWhole_ = true;
  }
  paintedRects_.clear();
  // A whole damage (a mode switch) sends the whole output too.
  if (paintWhole_) {
    paintWhole(latest);
  } else {
    FindDamage(*painted_, paintedPhase_, latest, phase_, damage_);
    if (damage_.Empty()) return false;
    paintWhole_ = damage_.whole;
    if (!paintDamage(latest, damage_)) return false;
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

bool FramePainter::Paint(int width, int height, uint32_t* pixels, int pitch) {
  return PaintWith(
      width, height,
      [&](const pc::Frame& frame) {
        canvas_.PaintWhole(frame, phase_, pixels, pitch);
        paintedRects_.push_back({0, 0, width, height});
      },
      [&](const pc::Frame& frame, const Damage& damage) {
        canvas_.PaintDamage(frame, phase_, damage, pixels, pitch, paintedRects_);
        return !paintedRects_.empty();
      });
}

bool FramePainter::PaintPicture(int width, int height) {
  return PaintWith(
      width, height,
      [&](const pc::Frame& frame) {
        canvas_.PaintPictureWhole(frame, phase_);
        const PictureSize size = canvas_.source();
        paintedRects_.push_back({0, 0, size.width, size.height});
      },
      [&](const pc::Frame& frame, const Damage& damage) {
        canvas_.PaintPictureDamage(frame, phase_, damage, paintedRects_);
        return true;  // the border may be all that changed
      });
}

}  // namespace zentrova::hosts
