#include "hosts/web/page_canvas.h"

#include <algorithm>

namespace zentrova::hosts {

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
  if (grid != grid_ || size != size_) {
    grid_ = grid;
    size_ = size;
    map_ = MapPicture(grid_, size_.width, size_.height);
  }
  picture_.resize(static_cast<size_t>(std::max(grid_.width, 0)) * std::max(grid_.height, 0));
  RenderPicture(frame, phase, picture_.data(), grid_.width);
  const uint32_t* shown = picture_.data();
  if (size_.width != grid_.width || size_.height != grid_.height) {
    scaled_.resize(static_cast<size_t>(size_.width) * size_.height);
    ScalePicture(picture_.data(), grid_.width, map_, {0, 0, size_.width, size_.height},
                 scaled_.data(), size_.width);
    shown = scaled_.data();
  }
  const size_t pixels = static_cast<size_t>(size_.width) * size_.height;
  rgba_.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t p = shown[i];
    rgba_[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba_[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba_[4 * i + 2] = static_cast<uint8_t>(p);
    rgba_[4 * i + 3] = 255;
  }
}

}  // namespace zentrova::hosts
