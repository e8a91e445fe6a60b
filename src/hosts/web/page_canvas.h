#pragma once
// The page's canvas: a frame's picture as RGBA bytes for one putImageData, at the size the page
// shows it. Text narrower (or lower) than its picture is reduced here by the shared mapping
// (hosts/shared/scale_map.h), the canvas then shown pixel for pixel, since the browser's own
// reduction would drop glyph columns; everything else is left at the picture's size for the
// browser to enlarge. After the first paint only what the shared change finder names is painted
// and converted again. Plain C++, built everywhere so that the tests have it.

#include <cstdint>
#include <vector>

#include "hosts/shared/damage.h"
#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/scale_map.h"
#include "pc/frame.h"

namespace zentrova::hosts {

// The canvas's size for a picture of `grid` shown in a box of `viewWidth` x `viewHeight`
// device pixels (0: not known yet, the picture's own size).
PictureSize PageCanvasSize(const PictureGrid& grid, int viewWidth, int viewHeight);

class PageCanvas {
 public:
  // The canvas box's size in device pixels, as the page measures it.
  void SetView(int width, int height);
  // Paints the frame at its phase, whole; the bytes are the canvas's size, 4 a pixel.
  void Paint(const pc::Frame& frame, BlinkPhase phase);
  // Paints only what `damage` names (FindDamage from the frame painted last to this one) over
  // what was painted before, whole where nothing can be kept (a new size, grid or mode). False
  // when no pixel of the canvas changed.
  bool PaintDamage(const pc::Frame& frame, BlinkPhase phase, const Damage& damage);
  PictureSize size() const { return size_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  // Canvas pixels converted so far (for the page's measurements).
  uint64_t converted() const { return converted_; }

 private:
  void Convert(Rect area);

  bool painted_ = false;
  uint64_t converted_ = 0;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
  PictureGrid grid_;
  PictureSize size_;
  PictureMap map_;
  std::vector<uint32_t> picture_;  // at the picture's size
  std::vector<uint32_t> scaled_;   // at the canvas's size, when it is another
  std::vector<uint8_t> rgba_;
};

}  // namespace zentrova::hosts
