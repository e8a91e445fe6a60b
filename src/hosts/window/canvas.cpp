/*
 * Paints a frame into an output buffer by way of picture_, which holds the picture at its own
 * size. Arrange must come first: it computes the layout, sizes picture_ and builds the column and
 * row tables that Scale reads. When it returns true the output needs PaintWhole; later changes can
 * go through PaintDamage, which renders the damaged units into picture_ and scales just those
 * areas. Both paths read the same tables, so a partial repaint gives an area the pixels a whole
 * one would.
 */
#include "hosts/window/canvas.h"

#include <algorithm>
#include <cstring>

namespace zentrova::hosts {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// Output pixel i of `to` shows source pixel floor((i + 1/2) * from / to): the source pixel under
// its centre.
void Map(int from, int to, std::vector<int>& sourceOf, std::vector<int>& first) {
  sourceOf.resize(std::max(to, 0));
  for (int i = 0; i < to; ++i) {
    // The product is taken in 64 bits so that large sizes do not overflow an int. With from 3 and
    // to 6, sourceOf becomes 0 0 1 1 2 2 and first becomes 0 2 4 6.
    sourceOf[i] = static_cast<int>((int64_t{2} * i + 1) * from / (int64_t{2} * to));
  }
  // The extra last entry stays at `to`, so first[a] up to first[b] is a valid half-open range even
  // when b equals from. Shrinking 4 to 2 gives first 0 0 1 1 2: source pixel 0 has an empty range
  // and shows nowhere.
  first.assign(std::max(from, 0) + 1, std::max(to, 0));
  int source = 0;
  for (int i = 0; i < to; ++i) {
    while (source <= sourceOf[i]) first[source++] = i;
  }
}

}  // namespace

bool Canvas::Arrange(int outputWidth, int outputHeight, PictureSize source, bool integerScale) {
  if (outputWidth == outputWidth_ && outputHeight == outputHeight_ && source == source_ &&
      integerScale == integerScale_) {
    return false;
  }
  outputWidth_ = std::max(outputWidth, 0);
  outputHeight_ = std::max(outputHeight, 0);
  source_ = {std::max(source.width, 0), std::max(source.height, 0)};
  integerScale_ = integerScale;
  layout_ = ComputeLayout(outputWidth_, outputHeight_, source_.width, source_.height, integerScale);
  picture_.assign(static_cast<size_t>(source_.width) * source_.height, kBlack);
  Map(source_.width, layout_.picture.w, columnOf_, firstColumn_);
  Map(source_.height, layout_.picture.h, rowOf_, firstRow_);
  return true;
}

void Canvas::Fill(Rect r, uint32_t color, uint32_t* out, int pitch) const {
  const int x0 = std::clamp(r.x, 0, outputWidth_);
  // With x0 as the lower bound, a rectangle outside the output becomes an empty range instead of a
  // reversed one.
  const int x1 = std::clamp(r.x + r.w, x0, outputWidth_);
  const int y0 = std::clamp(r.y, 0, outputHeight_);
  const int y1 = std::clamp(r.y + r.h, y0, outputHeight_);
  for (int y = y0; y < y1; ++y) std::fill(out + y * pitch + x0, out + y * pitch + x1, color);
}

void Canvas::PaintBorder(uint32_t color, uint32_t* out, int pitch,
                         std::vector<Rect>* painted) const {
  const Rect& b = layout_.border;
  const Rect& p = layout_.picture;
  // The side bands take the border's full height and the other two only the picture's width, so
  // the corners are painted once.
  const Rect bands[] = {{b.x, b.y, p.x - b.x, b.h},
                        {p.x + p.w, b.y, b.x + b.w - p.x - p.w, b.h},
                        {p.x, b.y, p.w, p.y - b.y},
                        {p.x, p.y + p.h, p.w, b.y + b.h - p.y - p.h}};
  for (const Rect& band : bands) {
    if (band.w <= 0 || band.h <= 0) continue;
    Fill(band, color, out, pitch);
    if (painted) painted->push_back(band);
  }
}

Rect Canvas::Scale(Rect area, uint32_t* out, int pitch) const {
  const Rect& p = layout_.picture;
  const int x0 = std::clamp(area.x, 0, source_.width);
  const int x1 = std::clamp(area.x + area.w, x0, source_.width);
  const int y0 = std::clamp(area.y, 0, source_.height);
  const int y1 = std::clamp(area.y + area.h, y0, source_.height);
  // Output columns and rows of the picture rectangle, cut to the output.
  const int left = std::max(firstColumn_[x0], -p.x);
  const int right = std::min(firstColumn_[x1], outputWidth_ - p.x);
  const int top = std::max(firstRow_[y0], -p.y);
  const int bottom = std::min(firstRow_[y1], outputHeight_ - p.y);
  if (left >= right || top >= bottom) return {};
  int previousRow = -1;
  for (int i = top; i < bottom; ++i) {
    uint32_t* row = out + (p.y + i) * pitch + p.x;
    const int sourceRow = rowOf_[i];
    if (sourceRow == previousRow) {
      // The output row above shows the same source row, and this call has just written the same
      // columns of it. previousRow starts at -1, which matches no source row, so nothing above
      // `top` is copied.
      std::memcpy(row + left, row - pitch + left, sizeof(uint32_t) * (right - left));
      continue;
    }
    previousRow = sourceRow;
    const uint32_t* in = picture_.data() + static_cast<size_t>(sourceRow) * source_.width;
    for (int j = left; j < right; ++j) row[j] = in[columnOf_[j]];
  }
  return {p.x + left, p.y + top, right - left, bottom - top};
}

void Canvas::PaintWhole(const pc::Frame& frame, BlinkPhase phase, uint32_t* out, int pitch) {
  const Rect& b = layout_.border;
  const Rect bars[] = {{0, 0, b.x, outputHeight_},
                       {b.x + b.w, 0, outputWidth_ - b.x - b.w, outputHeight_},
                       {b.x, 0, b.w, b.y},
                       {b.x, b.y + b.h, b.w, outputHeight_ - b.y - b.h}};
  for (const Rect& bar : bars) Fill(bar, kBlack, out, pitch);
  PaintBorder(BorderColor(frame), out, pitch, nullptr);
  if (PictureSizeOf(frame) != source_) return;  // not arranged for this frame
  RenderPicture(frame, phase, picture_.data(), source_.width);
  Scale({0, 0, source_.width, source_.height}, out, pitch);
}

void Canvas::PaintDamage(const pc::Frame& frame, BlinkPhase phase, const Damage& damage,
                         uint32_t* out, int pitch, std::vector<Rect>& painted) {
  if (damage.whole || PictureSizeOf(frame) != source_) {
    PaintWhole(frame, phase, out, pitch);
    painted.push_back({0, 0, outputWidth_, outputHeight_});
    return;
  }
  if (damage.border) PaintBorder(BorderColor(frame), out, pitch, &painted);
  // Pixels outside the areas keep what earlier paints left in picture_.
  RenderPictureUnits(frame, phase, picture_.data(), source_.width, damage.areas);
  for (const Rect& units : damage.areas) {
    const Rect area = Scale(PictureAreaOf(frame, units), out, pitch);
    if (area.w > 0 && area.h > 0) painted.push_back(area);
  }
}

}  // namespace zentrova::hosts
