// The shared mapping from a picture to its output: text reduced keeps every glyph's strokes, in
// the window's painter and in the page's canvas alike, checked against the font on the help
// pages; below the glyphs' own width every dot still counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/shared/canvas.h"
#include "hosts/shared/scale_map.h"
#include "hosts/web/page_canvas.h"
#include "pc/fonts.h"
#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

constexpr int kColumns = 80;
constexpr int kLines = 16;

// A picture scaled to `width` x `height` pixels, whichever front-end made it.
struct Scaled {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Scaled ThroughTheWindow(const pc::Frame& frame, int pictureWidth) {
  // The window whose picture rectangle is `pictureWidth` wide (taller than 4:3, so that the
  // width decides).
  for (int outputWidth = pictureWidth; outputWidth < pictureWidth * 2; ++outputWidth) {
    const int outputHeight = outputWidth;
    Canvas canvas;
    canvas.Arrange(outputWidth, outputHeight, GridOf(frame), false);
    const Rect p = canvas.layout().picture;
    if (p.w != pictureWidth) continue;
    std::vector<uint32_t> window(static_cast<size_t>(outputWidth) * outputHeight);
    canvas.PaintWhole(frame, {}, window.data(), outputWidth);
    Scaled out{p.w, p.h, std::vector<uint32_t>(static_cast<size_t>(p.w) * p.h)};
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        out.pixels[static_cast<size_t>(y) * p.w + x] = window[(p.y + y) * outputWidth + p.x + x];
      }
    }
    return out;
  }
  ADD_FAILURE() << "no window shows a picture " << pictureWidth << " wide";
  return {};
}

Scaled ThroughThePage(const pc::Frame& frame, int viewWidth) {
  PageCanvas canvas;
  canvas.SetView(viewWidth, 1000);  // the rows not reduced
  canvas.Paint(frame, {});
  Scaled out{canvas.size().width, canvas.size().height, {}};
  const std::vector<uint8_t>& rgba = canvas.rgba();
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    EXPECT_EQ(rgba[i + 3], 255);
    out.pixels.push_back(0xFF000000u | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
  }
  return out;
}

uint32_t Color(const pc::Frame& frame, int index) {
  return DacColor(frame, frame.attributes[index & 0x0F]);
}

// The output pixels of cell `column` at width `width`: its even share.
int CellLeft(int column, int width) {
  return column * width / kColumns;
}

// The picture rows are at least the frame's own 400, so each output row shows the line under
// its centre.
int LineOf(int y, int height, int rows) {
  return static_cast<int>((2 * int64_t{y} + 1) * rows * kLines / (2 * int64_t{height})) % kLines;
}
int RowOf(int y, int height, int rows) {
  return static_cast<int>((2 * int64_t{y} + 1) * rows * kLines / (2 * int64_t{height})) / kLines;
}

// In every cell every glyph column with ink is shown whole, in order, by output columns of its
// own, each down the whole cell: a column missing, or two strokes run together, fails.
std::string StrokesMissing(const pc::Frame& frame, const Scaled& out) {
  std::string missing;
  const int rows = frame.height;
  for (int row = 0; row < rows; ++row) {
    int top = 0;
    while (top < out.height && RowOf(top, out.height, rows) < row) ++top;
    int bottom = top;
    while (bottom < out.height && RowOf(bottom, out.height, rows) == row) ++bottom;
    for (int column = 0; column < kColumns; ++column) {
      const size_t cell = static_cast<size_t>(row) * kColumns + column;
      const uint8_t character = frame.text[2 * cell];
      const uint32_t foreground = Color(frame, frame.text[2 * cell + 1]);
      const uint32_t background = Color(frame, frame.text[2 * cell + 1] >> 4);
      const uint8_t* glyph = pc::kFont8x16 + character * kLines;
      auto shows = [&](int x, int dot) {
        for (int y = top; y < bottom; ++y) {
          const bool ink = glyph[LineOf(y, out.height, rows)] & (0x80 >> dot);
          if (out.at(x, y) != (ink ? foreground : background)) return false;
        }
        return true;
      };
      int x = CellLeft(column, out.width);
      const int right = CellLeft(column + 1, out.width);
      for (int dot = 0; dot < 8; ++dot) {
        bool inked = false;
        for (int line = 0; line < kLines; ++line) inked |= (glyph[line] & (0x80 >> dot)) != 0;
        if (!inked) continue;
        while (x < right && !shows(x, dot)) ++x;
        if (x == right) {
          missing += "row " + std::to_string(row) + " column " + std::to_string(column) +
                     " character " + std::to_string(character) + " dot " + std::to_string(dot) +
                     "; ";
          break;
        }
        ++x;
      }
    }
  }
  return missing;
}

TEST(ScaleMap, TheHelpPagesKeepEveryStrokeFrom640To720InTheWindowAndThePage) {
  auto run = testing::RunProgram({"--seed", "3", "--keys", "f1 snap:one enter snap:two"});
  for (const char* page : {"one", "two"}) {
    const pc::Frame& frame = run->snaps.at(page);
    ASSERT_FALSE(frame.graphics);
    ASSERT_EQ(frame.width, kColumns);
    ASSERT_EQ(frame.glyphHeight, kLines);
    for (int width : {640, 641, 659, 699, 719, 720}) {
      SCOPED_TRACE(std::string(page) + " at " + std::to_string(width));
      const Scaled window = ThroughTheWindow(frame, width);
      ASSERT_EQ(window.width, width);
      EXPECT_EQ(StrokesMissing(frame, window), "");
      const Scaled canvas = ThroughThePage(frame, width);
      ASSERT_EQ(canvas.width, width);
      ASSERT_EQ(canvas.height, 400);
      EXPECT_EQ(StrokesMissing(frame, canvas), "");
    }
  }
}

// Below the glyphs' width no output column can show each dot alone; every dot with ink still
// shows as ink blended in at its place in the cell, never as background only.
TEST(ScaleMap, BelowTheGlyphsWidthEveryDotOfInkStillShows) {
  auto run = testing::RunProgram({"--seed", "3", "--keys", "f1 snap:one"});
  const pc::Frame& frame = run->snaps.at("one");
  for (int width : {639, 600, 480, 330}) {
    SCOPED_TRACE(width);
    const Scaled out = ThroughThePage(frame, width);
    ASSERT_EQ(out.width, width);
    int dotsSeen = 0;
    for (int row = 0; row < frame.height; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const size_t cell = static_cast<size_t>(row) * kColumns + column;
        const uint8_t* glyph = pc::kFont8x16 + frame.text[2 * cell] * kLines;
        const uint32_t background = Color(frame, frame.text[2 * cell + 1] >> 4);
        const int left = CellLeft(column, width);
        const int cellWidth = CellLeft(column + 1, width) - left;
        for (int line = 0; line < kLines; ++line) {
          const int y = row * kLines + line;  // 400 rows: one a line
          for (int dot = 0; dot < 8; ++dot) {
            if (!(glyph[line] & (0x80 >> dot))) continue;
            // The output pixels over the dot's eighth of the cell's glyph.
            const int from = left + dot * cellWidth / 8;
            const int to = left + ((dot + 1) * cellWidth + 7) / 8;
            bool seen = false;
            for (int x = from; x < to && !seen; ++x) seen = out.at(x, y) != background;
            ASSERT_TRUE(seen) << "row " << row << " column " << column << " line " << line
                              << " dot " << dot;
            ++dotsSeen;
          }
        }
      }
    }
    EXPECT_GT(dotsSeen, 1000);
  }
}

// The rules on their own, for every width: which picture columns keep a pixel of their own.
TEST(ScaleMap, TextColumnsLoseTheGapFirstThenDoubledDotsThenBlend) {
  struct Case {
    const char* name;
    CellAxis axis;
    int glyphWidth;  // below this the dots blend
  };
  const Case cases[] = {{"80 columns", {80, 9, 1, 1}, 640},
                        {"40 columns, doubled dots", {40, 9, 1, 2}, 320},
                        {"25 rows of 16 lines", {25, 16, 0, 1}, 400}};
  for (const Case& c : cases) {
    const int cellSize = c.axis.dots * c.axis.dotSize;
    const int from = c.axis.cells * cellSize;
    for (int to = 1; to <= from + 50; ++to) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(to));
      const AxisMap map = MapCells(c.axis, to);
      ASSERT_EQ(map.size(), to);
      std::vector<int> shown(from, 0);  // taps on each source pixel
      int gapShown = 0;
      for (int i = 0; i < to; ++i) {
        int weight = 0;
        for (int t = map.start[i]; t < map.start[i + 1]; ++t) {
          const ScaleTap tap = map.taps[t];
          ++shown[tap.source];
          weight += tap.weight;
          // Never a pixel from two cells.
          ASSERT_EQ(tap.source / cellSize, map.taps[map.start[i]].source / cellSize);
          if (tap.source % cellSize >= (c.axis.dots - c.axis.gapDots) * c.axis.dotSize) ++gapShown;
        }
        ASSERT_EQ(weight, 256);
        if (to >= c.glyphWidth) {
          ASSERT_EQ(map.start[i + 1] - map.start[i], 1) << i;
        }
      }
      const int glyphDots = c.axis.dots - c.axis.gapDots;
      for (int s = 0; s < from && to >= c.axis.cells; s += c.axis.dotSize) {
        if (s % cellSize < glyphDots * c.axis.dotSize) {
          int taps = 0;
          for (int k = 0; k < c.axis.dotSize; ++k) taps += shown[s + k];
          ASSERT_GT(taps, 0) << "dot at " << s;
        }
      }
      if (to < from) {
        // What is lost is gap first: it keeps what the glyphs leave.
        const int glyphPixels = c.axis.cells * glyphDots * c.axis.dotSize;
        ASSERT_EQ(gapShown, std::max(0, to - glyphPixels));
      }
      // Source pixels [a, b) show in output [reaching[a], beyond[b]), exactly those.
      if (to % 61 != 0 && to != 639 && to != 659 && to != from) continue;
      for (int a = 0; a < from; a += 7) {
        const int b = std::min(from, a + 5);
        for (int i = 0; i < to; ++i) {
          bool touches = false;
          for (int t = map.start[i]; t < map.start[i + 1]; ++t) {
            touches |= map.taps[t].source >= a && map.taps[t].source < b;
          }
          ASSERT_EQ(touches, i >= map.reaching[a] && i < map.beyond[b]) << a << " " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zentrova::hosts
