/*
 * Turns a PC frame into the RGBA bytes of the page's canvas through up to three buffers: the
 * picture at its own size, a reduced copy when the canvas is smaller, and the bytes. Paint runs
 * every stage over the whole canvas and settles the grid, size and map that PaintDamage then
 * relies on. PaintDamage repeats the stages for the damaged rectangles alone, or hands over to
 * Paint when that state no longer fits. SetView only records the box, so a new one takes effect at
 * the next paint.
 */
#include "hosts/web/page_canvas.h"

#include <algorithm>

namespace zentrova::hosts {

// Each axis is limited on its own, so the proportions may change: a 720x400 text grid in a 600x900
// box gives 600x400.
PictureSize PageCanvasSize(const PictureGrid& grid, int viewWidth, int viewHeight) {
  PictureSize size{grid.width, grid.height};
  if (!grid.text) return size;
  if (viewWidth > 0 && viewWidth < grid.width) size.width = viewWidth;
  if (viewHeight > 0 && viewHeight < grid.height) size.height = viewHeight;
  return size;
}

void PageCanvas::SetView(int width, int height) {
  viewWidth_ = std::max(width, 0);
  viewHeight_ = std::max(height, 0);
}

void PageCanvas::Paint(const pc::Frame& frame, BlinkPhase phase) {
  const PictureGrid grid = GridOf(frame);
  const PictureSize size = PageCanvasSize(grid, viewWidth_, viewHeight_);
  // The map depends on nothing but the grid and the size, so frames that keep both reuse it.
  if (grid != grid_ || size != size_) {
    grid_ = grid;
    size_ = size;
    map_ = MapPicture(grid_, size_.width, size_.height);
  }
  picture_.resize(static_cast<size_t>(std::max(grid_.width, 0)) * std::max(grid_.height, 0));
  RenderPicture(frame, phase, picture_.data(), grid_.width);
  // At equal sizes scaled_ is left stale; Convert makes the same comparison and reads picture_
  // instead.
  if (size_.width != grid_.width || size_.height != grid_.height) {
    scaled_.resize(static_cast<size_t>(size_.width) * size_.height);
    ScalePicture(picture_.data(), grid_.width, map_, {0, 0, size_.width, size_.height},
                 scaled_.data(), size_.width);
  }
  rgba_.resize(static_cast<size_t>(size_.width) * size_.height * 4);
  Convert({0, 0, size_.width, size_.height});
  painted_ = true;
}

bool PageCanvas::PaintDamage(const pc::Frame& frame, BlinkPhase phase, const Damage& damage) {
  const PictureGrid grid = GridOf(frame);
  // Repainting parts is right only over buffers that hold the previous frame at this same grid and
  // size.
  if (!painted_ || damage.whole || grid != grid_ ||
      PageCanvasSize(grid, viewWidth_, viewHeight_) != size_) {
    Paint(frame, phase);
    return true;
  }
  if (damage.areas.empty()) return false;
  RenderPictureUnits(frame, phase, picture_.data(), grid_.width, damage.areas);
  const bool scaled = size_.width != grid_.width || size_.height != grid_.height;
  for (const Rect& units : damage.areas) {
    Rect area = PictureAreaOf(frame, units);
    if (scaled) {
      area = ScaledArea(map_, area);
      // Clips the area to the canvas, taking the right edge from the unclipped x: x -1 with width
      // 5 becomes x 0 with width 4.
      const int left = std::max(area.x, 0);
      const int top = std::max(area.y, 0);
      area = {left, top, std::min(area.x + area.w, size_.width) - left,
              std::min(area.y + area.h, size_.height) - top};
      if (area.w <= 0 || area.h <= 0) continue;
      ScalePicture(picture_.data(), grid_.width, map_, area, scaled_.data(), size_.width);
    }
    Convert(area);
  }
  return true;
}

void PageCanvas::Convert(Rect area) {
  const bool scaled = size_.width != grid_.width || size_.height != grid_.height;
  const uint32_t* shown = scaled ? scaled_.data() : picture_.data();
  for (int y = area.y; y < area.y + area.h; ++y) {
    const size_t row = static_cast<size_t>(y) * size_.width;
    for (int x = area.x; x < area.x + area.w; ++x) {
      const uint32_t p = shown[row + x];
      // Pixels hold red in bits 16 to 23, so 0x00AA5500 is written as AA 55 00 FF; the top byte is
      // ignored.
      uint8_t* out = &rgba_[4 * (row + x)];
      out[0] = static_cast<uint8_t>(p >> 16);
      out[1] = static_cast<uint8_t>(p >> 8);
      out[2] = static_cast<uint8_t>(p);
      out[3] = 255;
    }
  }
  converted_ += static_cast<uint64_t>(std::max(area.w, 0)) * std::max(area.h, 0);
}

}  // namespace zentrova::hosts
