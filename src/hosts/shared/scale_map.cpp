/*
 * Scales a picture to another size through maps made beforehand, one for the columns and one for
 * the rows. Each output pixel of an axis lists the source pixels it draws on, its taps, with
 * weights that add up to 256. MapPicture chooses between plain nearest sampling and a cell-wise
 * reduction for text, ScaledArea turns a changed part of the picture into the output area it
 * touches, and ScalePicture fills such an area by copying or blending.
 */
#include "hosts/shared/scale_map.h"

#include <algorithm>
#include <cstring>

#include "hosts/shared/picture.h"

namespace zentrova::hosts {

namespace {

// A text cell is 9 dots wide: 8 of glyph, then 1 of gap.
constexpr int kCellDots = 9;
constexpr int kGlyphDots = 8;

// p / q rounded to the nearest, for p, q > 0.
int RoundedQuotient(int64_t p, int64_t q) {
  // Halves round up: 5 / 2 becomes (10 + 2) / 4 = 3.
  return static_cast<int>((2 * p + q) / (2 * q));
}

void AddTap(AxisMap& map, int source, int weight = 256) {
  map.taps.push_back({source, weight});
}
// Closes the current output: output i owns the taps from start[i] up to, not including, start[i +
// 1].
void EndOutput(AxisMap& map) {
  map.start.push_back(static_cast<int>(map.taps.size()));
}

// Fills in reaching and beyond; the first and last taps of the outputs never go backwards.
void Finish(AxisMap& map, int from) {
  // reaching[s] is the first output whose last tap is at s or later, beyond[s] the first whose
  // first tap is; entries no output gets to stay at `to`. Reducing 4 pixels to 2 by nearest gives
  // taps 1 and 3, so both tables read 0, 0, 1, 1, 2.
  const int to = map.size();
  map.reaching.assign(std::max(from, 0) + 1, to);
  map.beyond.assign(std::max(from, 0) + 1, to);
  int source = 0;
  for (int i = 0; i < to; ++i) {
    const int last = map.taps[map.start[i + 1] - 1].source;
    while (source <= last) map.reaching[source++] = i;
  }
  source = 0;
  for (int i = 0; i < to; ++i) {
    const int first = map.taps[map.start[i]].source;
    while (source <= first) map.beyond[source++] = i;
  }
}

// The input's alpha is ignored and the result is opaque. The largest sum, 65536 * 255 + 32768,
// fits 32 bits, and the added 32768 rounds to nearest: equal parts of 255 and 0 give 128.
uint32_t Blend(const uint32_t* picture, int pitch, const ScaleTap* rows, int rowCount,
               const ScaleTap* columns, int columnCount) {
  uint32_t red = 0, green = 0, blue = 0;
  for (int r = 0; r < rowCount; ++r) {
    const uint32_t* in = picture + static_cast<size_t>(rows[r].source) * pitch;
    for (int c = 0; c < columnCount; ++c) {
      const uint32_t weight = static_cast<uint32_t>(rows[r].weight * columns[c].weight);
      const uint32_t p = in[columns[c].source];
      red += weight * ((p >> 16) & 0xFF);
      green += weight * ((p >> 8) & 0xFF);
      blue += weight * (p & 0xFF);
    }
  }
  // The weights come to 65536.
  return 0xFF000000u | (((red + 32768) >> 16) << 16) | (((green + 32768) >> 16) << 8) |
         ((blue + 32768) >> 16);
}

}  // namespace

// Samples at the centre of each output pixel: 4 to 2 takes sources 1 and 3, and 2 to 4 takes 0, 0,
// 1, 1. The products are 64-bit so that large sizes do not overflow.
AxisMap MapNearest(int from, int to) {
  AxisMap map;
  if (from > 0) {
    for (int i = 0; i < to; ++i) {
      AddTap(map, static_cast<int>((int64_t{2} * i + 1) * from / (int64_t{2} * to)));
      EndOutput(map);
    }
  }
  Finish(map, from);
  return map;
}

AxisMap MapCells(const CellAxis& axis, int to) {
  const int cellSize = axis.dots * axis.dotSize;
  const int from = axis.cells * cellSize;
  const int glyphDots = axis.dots - axis.gapDots;
  // Cell-wise mapping is for reductions alone; equal or larger sizes and unusable cell measures
  // fall back to nearest.
  if (to >= from || axis.cells <= 0 || axis.dotSize <= 0 || glyphDots <= 0 || axis.gapDots < 0) {
    return MapNearest(from, to);
  }
  AxisMap map;
  const int glyphPixels = glyphDots * axis.dotSize;
  const int gapPixels = axis.gapDots * axis.dotSize;
  for (int cell = 0; cell < axis.cells; ++cell) {
    // Subtracting rounded-down cell edges makes the widths add up to exactly `to`: 80 cells in 500
    // pixels begin 6, 6, 6, 7. With fewer pixels than cells, some cells get none.
    const int width =
        static_cast<int>(int64_t{cell + 1} * to / axis.cells - int64_t{cell} * to / axis.cells);
    const int base = cell * cellSize;
    // The glyph is served first, and the gap gets only what is left: a 9-dot cell in 8 pixels
    // loses its gap, not a glyph column.
    const int glyph = std::min(width, glyphPixels);
    if (glyph >= glyphDots) {
      // Every dot keeps at least one pixel.
      for (int j = 0; j < glyph; ++j) {
        AddTap(map, base + (2 * j + 1) * glyphPixels / (2 * glyph));
        EndOutput(map);
      }
    } else {
      for (int j = 0; j < glyph; ++j) {
        // Fewer pixels than dots, so each pixel averages a run of neighbouring dots and no dot is
        // dropped. Eight dots in 6 pixels have edges 0, 1, 3, 4, 5, 7, 8, which makes runs of 1,
        // 2, 1, 1, 2, 1.
        const int first = RoundedQuotient(int64_t{j} * glyphDots, glyph);
        const int run = RoundedQuotient(int64_t{j + 1} * glyphDots, glyph) - first;
        for (int k = 0; k < run; ++k) {
          // Weights are differences of rounded-down parts, so they add up to 256 for any run:
          // three dots get 85, 85 and 86. One source pixel stands for each whole dot.
          AddTap(map, base + (first + k) * axis.dotSize, 256 * (k + 1) / run - 256 * k / run);
        }
        EndOutput(map);
      }
    }
    const int gap = width - glyph;
    for (int j = 0; j < gap; ++j) {
      AddTap(map, base + glyphPixels + (2 * j + 1) * gapPixels / (2 * gap));
      EndOutput(map);
    }
  }
  Finish(map, from);
  return map;
}

PictureGrid GridOf(const pc::Frame& frame) {
  const PictureSize size = PictureSizeOf(frame);
  PictureGrid grid{size.width, size.height};
  if (!frame.graphics) {
    grid.text = true;
    grid.dotWidth = TextDotWidth(frame);
    grid.glyphHeight = frame.glyphHeight;
  }
  return grid;
}

// Each axis is decided separately: it is mapped by cells only if the picture holds a whole number
// of them. Rows have no gap, so 400 lines of 16-line glyphs are 25 cells.
PictureMap MapPicture(const PictureGrid& grid, int width, int height) {
  if (!grid.text) return {MapNearest(grid.width, width), MapNearest(grid.height, height)};
  PictureMap map;
  const int cellWidth = kCellDots * grid.dotWidth;
  if (grid.width % cellWidth == 0) {
    map.columns =
        MapCells({grid.width / cellWidth, kCellDots, kCellDots - kGlyphDots, grid.dotWidth}, width);
  } else {
    map.columns = MapNearest(grid.width, width);
  }
  if (grid.glyphHeight > 0 && grid.height % grid.glyphHeight == 0) {
    map.rows = MapCells({grid.height / grid.glyphHeight, grid.glyphHeight, 0, 1}, height);
  } else {
    map.rows = MapNearest(grid.height, height);
  }
  return map;
}

// `area` is in picture pixels and the result in output pixels. Clamping keeps the lookups inside
// the tables, whose last index is the picture's size. A source pixel that no output samples can
// give an empty result.
Rect ScaledArea(const PictureMap& map, Rect area) {
  const int columns = static_cast<int>(map.columns.reaching.size()) - 1;
  const int rows = static_cast<int>(map.rows.reaching.size()) - 1;
  const int x0 = std::clamp(area.x, 0, columns);
  const int x1 = std::clamp(area.x + area.w, x0, columns);
  const int y0 = std::clamp(area.y, 0, rows);
  const int y1 = std::clamp(area.y + area.h, y0, rows);
  const int left = map.columns.reaching[x0];
  const int top = map.rows.reaching[y0];
  return {left, top, std::max(map.columns.beyond[x1] - left, 0),
          std::max(map.rows.beyond[y1] - top, 0)};
}

// `area` is in output pixels here, and `out` is the origin of the whole output, not of the area.
// Both pitches count pixels, not bytes.
void ScalePicture(const uint32_t* picture, int picturePitch, const PictureMap& map, Rect area,
                  uint32_t* out, int outPitch) {
  const AxisMap& columns = map.columns;
  const AxisMap& rows = map.rows;
  const int left = std::clamp(area.x, 0, columns.size());
  const int right = std::clamp(area.x + area.w, left, columns.size());
  const int top = std::clamp(area.y, 0, rows.size());
  const int bottom = std::clamp(area.y + area.h, top, rows.size());
  if (left >= right) return;
  if (columns.Copies() && rows.Copies()) {
    // The fast path of every enlargement: rows showing the same picture row are copies.
    int previousRow = -1;
    // Starting from -1 forces the first row to be read from the picture, so the copy below takes
    // only rows written in this call.
    for (int y = top; y < bottom; ++y) {
      uint32_t* row = out + static_cast<ptrdiff_t>(y) * outPitch;
      const int sourceRow = rows.taps[y].source;
      if (sourceRow == previousRow) {
        std::memcpy(row + left, row - outPitch + left, sizeof(uint32_t) * (right - left));
        continue;
      }
      previousRow = sourceRow;
      const uint32_t* in = picture + static_cast<size_t>(sourceRow) * picturePitch;
      for (int x = left; x < right; ++x) row[x] = in[columns.taps[x].source];
    }
    return;
  }
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = out + static_cast<ptrdiff_t>(y) * outPitch;
    const ScaleTap* rowTaps = rows.taps.data() + rows.start[y];
    const int rowCount = rows.start[y + 1] - rows.start[y];
    for (int x = left; x < right; ++x) {
      row[x] =
          Blend(picture, picturePitch, rowTaps, rowCount, columns.taps.data() + columns.start[x],
                columns.start[x + 1] - columns.start[x]);
    }
  }
}

}  // namespace zentrova::hosts
