#pragma once
// Which picture pixels each output pixel shows when a frame's picture is scaled: pure arithmetic,
// one mapping for every front-end that scales (the window's painter, the page's converter), for
// whole and partial repaints alike.
//
// Enlarged, an output pixel shows the picture pixel under its centre. Text reduced below the
// mode's own width keeps its glyphs whole: each cell gets its even share of the output, the gap
// between glyphs (the ninth dot) goes first, then the doubled dots of the 40-column modes; a cell
// narrower than its glyph's eight dots shows each output pixel as the average of a run of dots,
// so that a stroke dims rather than vanishes. Text rows are reduced the same way, 16 lines a cell
// and no gap. Graphics are always the pixel under the centre.

#include <cstdint>
#include <vector>

#include "hosts/shared/layout.h"
#include "pc/frame.h"

namespace zentrova::hosts {

// A source pixel's share of an output pixel, in 256ths.
struct ScaleTap {
  int source = 0;
  int weight = 256;
};

// One axis. Output pixel i shows taps[start[i]] .. taps[start[i + 1] - 1] (sources ascending,
// weights summing to 256; one tap is a copy). Source pixels [a, b) show in output pixels
// [reaching[a], beyond[b]): reaching[s] is the first output pixel with a tap at s or beyond,
// beyond[s] the first with all its taps there.
struct AxisMap {
  std::vector<int> start{0};
  std::vector<ScaleTap> taps;
  std::vector<int> reaching{0};
  std::vector<int> beyond{0};
  int size() const { return static_cast<int>(start.size()) - 1; }
  bool Copies() const { return taps.size() == start.size() - 1; }
};

// The pixel under each output pixel's centre: output i shows floor((i + 1/2) * from / to).
AxisMap MapNearest(int from, int to);

// Text cells along one axis: `cells` cells of `dots` dots, each `dotSize` pixels, the last
// `gapDots` of each cell the gap between glyphs.
struct CellAxis {
  int cells = 0;
  int dots = 0;
  int gapDots = 0;
  int dotSize = 1;
};
AxisMap MapCells(const CellAxis& axis, int to);

// What the scaling of a frame's picture depends on: its size and, in the text modes, its cells.
struct PictureGrid {
  int width = 0;
  int height = 0;
  bool text = false;
  int dotWidth = 1;     // pixels a dot, in the text modes
  int glyphHeight = 0;  // lines a cell, in the text modes
  bool operator==(const PictureGrid&) const = default;
};
PictureGrid GridOf(const pc::Frame& frame);

struct PictureMap {
  AxisMap columns;
  AxisMap rows;
};
// The picture of `grid` scaled to `width` x `height` output pixels.
PictureMap MapPicture(const PictureGrid& grid, int width, int height);

// The output pixels (from the scaled picture's corner) that show the picture pixels `area`.
Rect ScaledArea(const PictureMap& map, Rect area);
// Paints the output pixels `area` (from the scaled picture's corner, inside it) of the picture
// (0xAARRGGBB, `picturePitch` pixels a row) scaled by `map` into `out`, whose first pixel is the
// scaled picture's corner, `outPitch` pixels a row.
void ScalePicture(const uint32_t* picture, int picturePitch, const PictureMap& map, Rect area,
                  uint32_t* out, int outPitch);

}  // namespace zentrova::hosts
