#pragma once
// The frames the window has taken and what it shows of them: owns the latest frame, the one
// painted last and the blink phase of each, and paints into the output only what differs between
// them (the whole output after a resize, an exposure or a new output). No SDL.

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "hosts/window/canvas.h"
#include "hosts/window/damage.h"
#include "pc/frame.h"

namespace zentrova::hosts {

class FramePainter {
 public:
  explicit FramePainter(bool integerScale) : integerScale_(integerScale) {}

  // A new frame from the PC: swapped in for `frame`, which gets a spare back.
  void Take(std::unique_ptr<pc::Frame>& frame, int64_t nowMicros);
  // No new frame: only the blink phase may have moved on.
  void Tick(int64_t nowMicros);
  // Nothing on the output can be kept: the next paint is whole.
  void PaintWholeNext() { paintWhole_ = true; }

  // There is a frame the output does not show yet, or the output must be painted whole.
  bool Due() const { return haveFrame_ && (pending_ || paintWhole_); }
  // A present came and went: what is pending now is what arrives next.
  void Presented() { pending_ = false; }
  // Nothing waits to be painted: the display may sleep.
  bool Still() const { return !pending_ && !paintWhole_; }
  bool blinks() const { return blinks_; }
  // The latest frame taken, nullptr before the first.
  const pc::Frame* Latest() const;

  // Paints the canvas for Latest() into `pixels` (`width` x `height` 0xAARRGGBB, `pitch`
  // pixels a row); false when nothing changed. Afterwards painted() holds the rectangles
  // painted and paintedWhole() says whether they are the whole output.
  bool Paint(int width, int height, uint32_t* pixels, int pitch);
  const std::vector<Rect>& painted() const { return paintedRects_; }
  bool paintedWhole() const { return paintedWhole_; }

 private:
  const bool integerScale_;
  // Once painted the latest frame is painted_ itself, swapped in instead of copied, and shown_
  // holds nothing.
  std::unique_ptr<pc::Frame> shown_ = std::make_unique<pc::Frame>();
  bool latestPainted_ = false;
  // What the output shows now, to find what the next paint must change.
  std::unique_ptr<pc::Frame> painted_ = std::make_unique<pc::Frame>();
  BlinkPhase paintedPhase_;
  bool haveFrame_ = false;
  bool pending_ = true;     // the latest frame or its phase is newer than what the output shows
  bool paintWhole_ = true;  // resized, exposed or new: nothing on the output can be kept
  bool blinks_ = false;
  BlinkPhase phase_;
  Canvas canvas_;
  Damage damage_;
  std::vector<Rect> paintedRects_;
  bool paintedWhole_ = false;  // the last Paint painted the whole output
};

}  // namespace zentrova::hosts
