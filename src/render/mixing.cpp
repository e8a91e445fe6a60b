/*
 * Prepares a BatchPlotter from the state, decides when a batch can go without per-cell checks, and
 * empties the queue when it runs full. The plotter counts queued entries privately, and the
 * state's own count is stale until the plotter is destroyed or flushes. The free functions build a
 * plotter for a single cell, so longer runs are cheaper through one shared plotter.
 */
#include "render/mixing.h"

#include <algorithm>

#include "render/plot_queue.h"

namespace zentrova {

BatchPlotter::BatchPlotter(State& s) : s_(s) {
  const Square& q = s.square();
  const Scene& sc = s.scene;
  const bool text = s.TextMode();
  addresses_ = s.queue.addresses.data();
  values_ = s.queue.values.data();
  count_ = std::clamp<int>(sc.plotCount, 0, kPlotQueueSize);
  limit_ = QueueLimit(s);
  width_ = std::max<int>(sc.screenWidth, 0);
  height_ = std::max<int>(sc.screenHeight, 0);
  const int cells = SurfaceCells(s);
  // Cuts the height so that every offset stays inside the surface: 320 by 250 over 64000 cells
  // becomes 200 rows.
  if (width_ > 0 && width_ * height_ > cells) height_ = cells / width_;
  originX_ = q.originX;
  originY_ = q.originY;
  mirrorsX_ = sc.mirrorsX;
  mirrorsY_ = sc.mirrorsY;
  stepX_ = q.stepX;
  stepY_ = q.stepY;
  single_ = mirrorsX_ == 1 && mirrorsY_ == 1;
  copies_ = mirrorsX_ > 0 && mirrorsY_ > 0 ? mirrorsX_ * mirrorsY_ : 0;
  // Text memory alternates character and attribute, so colours are read from byte 1 in steps of 2.
  read_ = text ? s.pc.TextMemory() + 1 : s.pc.GraphicsMemory();
  readStride_ = text ? 2 : 1;
  top_ = text ? 15 : 129;
  background_ = text ? (sc.winter == '1' ? 15 : 0) : kGraphicsBackground;
  const int base = q.colorBase;
  const int size = text ? static_cast<int>(s.mix.textCover.size())
                        : static_cast<int>(s.mix.graphicsCover.size());
  // Mix looks up colours 0..top_, so the whole span from base must lie inside the table.
  if (base < 0 || base + static_cast<int>(top_) >= size) {
    cover_ = uncover_ = nullptr;
  } else if (text) {
    cover_ = s.mix.textCover.data() + base;
    uncover_ = s.mix.textUncover.data() + base;
  } else {
    cover_ = s.mix.graphicsCover.data() + base;
    uncover_ = s.mix.graphicsUncover.data() + base;
  }
  // A text entry carries the colour in its high byte and the block character in the low one.
  valueScale_ = text ? 256 : 1;
  valueFill_ = text ? kFullBlock : 0;
  text_ = text;
  // Nothing is known about entries queued earlier, so only an empty queue starts out as on the
  // surface.
  allOnSurface_ = count_ == 0;
}

bool BatchPlotter::Clear(const Box& box, int cells) const {
  // A batch without copies, cells or box plots nothing on either path: no guard for those.
  if (cover_ == nullptr) return false;
  if (copies_ > kMaxUncheckedCopies) return false;
  if (static_cast<int64_t>(cells) * copies_ > limit_ - count_) return false;
  if (single_) {
    return box.left + originX_ >= 1 && box.right + originX_ <= width_ && box.top + originY_ >= 1 &&
           box.bottom + originY_ <= height_;
  }
  // The copies of a span low..high lie between the copies of its two ends.
  auto fits = [](int low, int high, int mirrors, int step, int size) {
    for (int i = 1; i <= mirrors; ++i) {
      // Even copies reverse the span, hence min and max: with step 10, the second copy of 2..5
      // runs from 9 down to 6.
      const int a = MirrorCopy(low, i, step), b = MirrorCopy(high, i, step);
      const int first = std::min(a, b), last = std::max(a, b);
      if (first < 1 || last > size) return false;
    }
    return true;
  };
  return fits(box.left + originX_, box.right + originX_, mirrorsX_, stepX_, width_) &&
         fits(box.top + originY_, box.bottom + originY_, mirrorsY_, stepY_, height_);
}

void BatchPlotter::FlushEarly() {
  allOnSurface_ = false;
  s_.scene.plotCount = static_cast<int16_t>(count_);
  FlushPlotQueue(s_);
  count_ = 0;
}

void PlotCover(State& s, int x, int y) {
  BatchPlotter(s).Cover(x, y);
}

void PlotUncover(State& s, int x, int y) {
  BatchPlotter(s).Uncover(x, y);
}

void PlotMirrored(State& s, int x, int y, int originX, int originY, uint8_t color) {
  BatchPlotter(s).Mirrored(x, y, originX, originY, color);
}

}  // namespace zentrova
