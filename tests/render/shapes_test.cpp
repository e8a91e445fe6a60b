/*
 * Draws rectangles and diamonds and checks that moving them one cell at a time leaves the same
 * picture as drawing them afresh. Small cases compare exact cells and counts; the long runs at the
 * end take random layouts through thousands of steps. A drawing needs the layout first: mirror
 * cells, then sizes, then ComputeShapeGeometry, then a place for the square. SelectSquare sets the
 * square that the step functions work on, a move raises one of its moved flags, and RedrawStep
 * turns that flag into uncovered and covered cells. DrawAllSquares draws from the anchor, so a
 * test that compares must first bring the anchor to the present place.
 */
#include "render/shapes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/mixing.h"
#include "render/plot_queue.h"
#include "scene/layout.h"
#include "scene/motion.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::Surface;
using testing::UseDisplay;

// Square 1 alone on a clear 13h screen, its courtyard the whole screen at origin (0, 0).
State& OneSquare(Machine& m, char kind, int width, int height, int slant, bool text = false) {
  // The order matters: the mirror cells need the screen size, and the geometry needs the width and
  // slant set below. The origin is set by hand because PlaceSquares is not called here.
  UseDisplay(m, text);
  State& s = m.state;
  ComputeMirrorCells(s);
  s.scene.visibleSquares = 1;
  Square& q = s.squares[0];
  q.kind = kind;
  q.width = static_cast<int16_t>(width);
  q.height = static_cast<int16_t>(height);
  q.slant = static_cast<int16_t>(slant);
  ComputeShapeGeometry(s);
  q.originX = q.originY = 0;
  ClearScreen(s);
  return s;
}

// Anchor and present place get the same corners, so the square is drawn where the next move
// starts. Right and bottom are inclusive: left 60 with width 4 ends at 63. For a diamond, left and
// top are the cell of its top vertex.
void PutAt(State& s, int left, int top) {
  Square& q = s.squares[0];
  q.anchorLeft = q.left = static_cast<int16_t>(left);
  q.anchorTop = q.top = static_cast<int16_t>(top);
  q.anchorRight = q.right = static_cast<int16_t>(left + q.width - 1);
  q.anchorBottom = q.bottom = static_cast<int16_t>(top + q.height - 1);
}

int CountColour(Machine& m, uint8_t colour) {
  int n = 0;
  for (int i = 0; i < 64000; ++i) n += m.pc.GraphicsMemory()[i] == colour;
  return n;
}

// Rows grow and shrink by two cells. Width 5 gives 1 + 3 + 5 + 3 + 1 = 13; an even width has its
// widest row twice, 2 + 4 + 6 + 6 + 4 + 2 = 24 for width 6. A slant of 2 either way repeats the
// widest row of width 5 twice more, 13 + 10 = 23.
TEST(DrawSlantedShape, CellCounts) {
  struct Case {
    int width, slant, cells;
  } cases[] = {{1, 0, 1},  {2, 0, 4},  {3, 0, 5},   {4, 0, 12}, {5, 0, 13},
               {6, 0, 24}, {5, 2, 23}, {5, -2, 23}, {1, 2, 3},  {1, -2, 3}};
  for (const Case& c : cases) {
    Machine m;
    State& s = OneSquare(m, '2', c.width, 0, c.slant);
    SelectSquare(s, 0);
    DrawSlantedShape(s, 100, 50, c.width, c.slant);
    EXPECT_EQ(CountColour(m, 1), c.cells) << c.width << " " << c.slant;
    EXPECT_EQ(s.scene.plotCount, 0);  // every run is flushed
  }
}

// Each picture has width + |slant| rows and columns. A positive slant puts the bottom vertex left
// of the top one, a negative slant to the right: for 5 and 2 the top is in column 4 and the bottom
// in column 2.
TEST(DrawSlantedShape, Pictures) {
  struct Case {
    int width, slant;
    std::vector<std::string> rows;
  } cases[] = {
      {5, 0, {"..X..", ".XXX.", "XXXXX", ".XXX.", "..X.."}},
      {6, 0, {"..XX..", ".XXXX.", "XXXXXX", "XXXXXX", ".XXXX.", "..XX.."}},
      {5, 2, {"....X..", "...XXX.", "..XXXXX", ".XXXXX.", "XXXXX..", ".XXX...", "..X...."}},
      {5, -2, {"..X....", ".XXX...", "XXXXX..", ".XXXXX.", "..XXXXX", "...XXX.", "....X.."}},
      {1, 2, {"..X", ".X.", "X.."}},
      {2, -1, {"XX.", "XXX", ".XX"}},
  };
  for (const Case& c : cases) {
    Machine m;
    State& s = OneSquare(m, '2', c.width, 0, c.slant);
    SelectSquare(s, 0);
    const int left = 100, top = 50;
    DrawSlantedShape(s, left, top, c.width, c.slant);
    // The top vertex is the topmost cell, the right one of two.
    const int vertex = static_cast<int>(c.rows[0].rfind('X'));
    int expected = 0;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      for (size_t k = 0; k < c.rows[r].size(); ++k) {
        const bool covered = c.rows[r][k] == 'X';
        expected += covered;
        // The picture is shifted so that its top vertex lands on column 100: for width 6 the
        // vertex is column 3, and column 0 falls on x = 97.
        const int x = left - vertex + static_cast<int>(k), y = top + static_cast<int>(r);
        EXPECT_EQ(ReadCell(s, CellOffset(s, x, y)), covered ? 1 : 128)
            << c.width << " " << c.slant << " row " << r << " col " << k;
      }
    }
    // The loop above looks only inside the picture's box; the count over the whole screen shows
    // that nothing was drawn outside it.
    EXPECT_EQ(CountColour(m, 1), expected) << c.width << " " << c.slant;
  }
}

// The drawn cells fill exactly the box the layout reserves for the diamond.
TEST(DrawSlantedShape, StaysInItsBoxAndTouchesEverySide) {
  for (int width = 1; width <= 14; ++width) {
    for (int slant = -6; slant <= 6; ++slant) {
      Machine m;
      State& s = OneSquare(m, '2', width, 0, slant);
      const Square& q = s.squares[0];
      SelectSquare(s, 0);
      DrawSlantedShape(s, 100, 50, width, slant);
      // slantPos is the slant when positive and 0 otherwise. Width 5 with slant 2 reaches from 100
      // - 2 - 2 = 96 to 102, with slant -2 from 98 to 104.
      const int x0 = 100 - (width >> 1) - q.slantPos, x1 = 100 + q.reachRight;
      const int y0 = 50, y1 = 50 + q.span - 1;
      // The start values lie beyond the opposite ends, so a shape that was not drawn at all fails
      // the comparisons below.
      int minX = 999, maxX = 0, minY = 999, maxY = 0;
      // Screen coordinates count from 1, up to and including 200 and 320.
      for (int y = 1; y <= 200; ++y) {
        for (int x = 1; x <= 320; ++x) {
          if (ReadCell(s, CellOffset(s, x, y)) != 1) continue;
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
      EXPECT_EQ(minX, x0) << width << " " << slant;
      EXPECT_EQ(maxX, x1) << width << " " << slant;
      EXPECT_EQ(minY, y0) << width << " " << slant;
      EXPECT_EQ(maxY, y1) << width << " " << slant;
      EXPECT_EQ(ReadCell(s, CellOffset(s, 100, 50)), 1);  // the top vertex
    }
  }
}

using MoveFn = void (*)(State&);

// Uncovered and kept cells add up to the shape's area: for width 5 that is 5 + 8 = 13. Two mirrors
// each way draw four copies, so the same move gives 20, 20 and 32.
TEST(RedrawStep, TouchesOnlyTheCellsLeftAndEntered) {
  struct Case {
    char kind;
    int width, height, slant;
    MoveFn move;
    int mirrors;
    int uncovered, covered, kept;
  } cases[] = {
      {'2', 5, 0, 0, MoveDown, 1, 5, 5, 8},    {'2', 5, 0, 0, MoveUp, 1, 5, 5, 8},
      {'2', 6, 0, 0, MoveRight, 1, 6, 6, 18},  {'2', 6, 0, 0, MoveLeft, 1, 6, 6, 18},
      {'2', 6, 0, 0, MoveDown, 1, 6, 6, 18},   {'2', 5, 0, 2, MoveLeft, 1, 7, 7, 16},
      {'2', 4, 0, -3, MoveUp, 1, 7, 7, 20},    {'2', 1, 0, 0, MoveRight, 1, 1, 1, 0},
      {'1', 4, 3, 0, MoveDown, 1, 4, 4, 8},    {'1', 4, 3, 0, MoveLeft, 1, 3, 3, 9},
      {'1', 7, 1, 0, MoveLeft, 1, 1, 1, 6},    {'1', 7, 1, 0, MoveRight, 2, 4, 4, 24},
      {'2', 5, 0, 0, MoveDown, 2, 20, 20, 32},
  };
  for (const Case& c : cases) {
    Machine m;
    State& s = OneSquare(m, c.kind, c.width, c.height, c.slant);
    s.scene.mirrorsX = s.scene.mirrorsY = static_cast<int16_t>(c.mirrors);
    // The mirror counts changed after OneSquare had divided the screen, so the cells must be
    // worked out again before drawing.
    ComputeMirrorCells(s);
    PutAt(s, 60, 40);
    DrawAllSquares(s);
    const auto before = Surface(m);
    SelectSquare(s, 0);
    Square& q = s.squares[0];
    // The move function is called directly here, without StepSquare, so the place before the move
    // is recorded by hand.
    q.prevLeft = q.left, q.prevTop = q.top, q.prevRight = q.right, q.prevBottom = q.bottom;
    c.move(s);
    RedrawStep(s);
    EXPECT_EQ(q.movedDown + q.movedUp + q.movedLeft + q.movedRight, 0);
    const auto after = Surface(m);
    int uncovered = 0, covered = 0, kept = 0, other = 0;
    for (int i = 0; i < 64000; ++i) {
      if (before[i] == 1 && after[i] == 128) {
        ++uncovered;
      } else if (before[i] == 128 && after[i] == 1) {
        ++covered;
      } else if (before[i] == 1 && after[i] == 1) {
        // Kept cells are counted from the two end pictures; any change other than between
        // background and colour 1 goes into other and fails the case.
        ++kept;
      } else if (before[i] != after[i]) {
        ++other;
      }
    }
    const auto label = ::testing::Message() << "case " << (&c - cases);
    EXPECT_EQ(uncovered, c.uncovered) << label;
    EXPECT_EQ(covered, c.covered) << label;
    EXPECT_EQ(kept, c.kept) << label;
    EXPECT_EQ(other, 0) << label;
    // The same as drawing the square afresh at its new place.
    q.anchorLeft = q.left, q.anchorTop = q.top, q.anchorRight = q.right, q.anchorBottom = q.bottom;
    ClearScreen(s);
    DrawAllSquares(s);
    EXPECT_TRUE(Surface(m) == after) << label;
  }
}

TEST(RedrawStep, WithoutAFlagDoesNothingAndDoesNotFlush) {
  Machine m;
  State& s = OneSquare(m, '2', 5, 0, 0, true);
  PutAt(s, 40, 5);
  DrawAllSquares(s);
  SelectSquare(s, 0);
  QueuePlot(s, 0, 3);      // would show if RedrawStep flushed
  m.host.SetMicros(5000);  // outside the retrace: a text flush would wait
  const auto before = Surface(m);
  RedrawStep(s);
  EXPECT_EQ(m.host.Micros(), 5000);
  EXPECT_EQ(s.scene.plotCount, 1);
  EXPECT_TRUE(Surface(m) == before);
}

TEST(RedrawStep, TwoFlagsTakeTheFirstInTheOrderDownUpLeftRight) {
  Machine m;
  State& s = OneSquare(m, '2', 5, 0, 0);
  PutAt(s, 60, 40);
  DrawAllSquares(s);
  SelectSquare(s, 0);
  Square& q = s.squares[0];
  q.prevLeft = q.left, q.prevTop = q.top, q.prevRight = q.right, q.prevBottom = q.bottom;
  MoveDown(s);
  q.movedRight = 1;  // left over
  RedrawStep(s);
  // One call handles one flag and clears just that one; the second waits for a later call.
  EXPECT_EQ(q.movedDown, 0);
  EXPECT_EQ(q.movedRight, 1);
  EXPECT_EQ(ReadCell(s, CellOffset(s, 60, 40)), 128);  // the old top vertex went
  // Width 5 with its top at 40 covers rows 40 to 44, so one step down frees row 40 and enters row
  // 45.
  EXPECT_EQ(ReadCell(s, CellOffset(s, 60, 45)), 1);    // the new bottom vertex came
}

// A diamond and a rectangle mix where they overlap; uncovering gives the other square back.
TEST(DrawAllSquares, LaterSquaresMixWithEarlierOnes) {
  Machine m;
  State& s = OneSquare(m, '1', 10, 10, 0);
  s.scene.visibleSquares = 2;
  Square& d = s.squares[1];
  d.width = 9;
  d.slant = 0;
  ComputeShapeGeometry(s);
  d.originX = d.originY = 0;
  PutAt(s, 20, 20);
  d.anchorLeft = d.left = 25;
  d.anchorTop = d.top = 25;
  DrawAllSquares(s);
  // DrawAllSquares leaves the last square it drew as the current one, so code that goes on
  // stepping another square must select it again.
  EXPECT_EQ(s.currentSquare, 1);
  EXPECT_EQ(ReadCell(s, CellOffset(s, 21, 21)), 1);
  EXPECT_EQ(ReadCell(s, CellOffset(s, 25, 28)), 8);  // both
  EXPECT_EQ(ReadCell(s, CellOffset(s, 25, 32)), 2);
  // The upper five rows of the diamond, 1 + 3 + 5 + 7 + 9 = 25 cells, lie in the rectangle. Mixed
  // and plain cells together must make up its whole 10 x 10.
  EXPECT_EQ(CountColour(m, 8) + CountColour(m, 1), 100);
}

// What the main loop does with one square's turn; answers the number of steps.
int Turn(State& s, int i) {
  SelectSquare(s, i);
  if (s.square().frozen != 0) return 0;
  bool done = false;
  int steps = 0;
  // The limit of 1000 keeps a square that never arrives from hanging the test.
  while (!done && steps < 1000) {
    StepSquare(s);
    RedrawStep(s);
    done = CheckArrival(s);
    ++steps;
  }
  return steps;
}

// The surface after drawing every visible square afresh where it stands now.
std::vector<uint8_t> FreshDraw(Machine& m) {
  State& s = m.state;
  // The anchors are about to be overwritten and DrawAllSquares changes the current square, so both
  // are kept for the way back.
  const auto squares = s.squares;
  const int current = s.currentSquare;
  for (Square& q : s.squares) {
    q.anchorLeft = q.left, q.anchorTop = q.top, q.anchorRight = q.right, q.anchorBottom = q.bottom;
  }
  const auto incremental = Surface(m);
  ClearScreen(s);
  DrawAllSquares(s);
  auto fresh = Surface(m);
  // Put back the legs and the screen, so that the run goes on as if nothing had happened.
  s.squares = squares;
  s.currentSquare = current;
  std::copy(incremental.begin(), incremental.end(),
            s.TextMode() ? m.pc.TextMemory() : m.pc.GraphicsMemory());
  return fresh;
}

// After any sequence of steps the incremental redraw equals a fresh draw.
void CheckIncrementalEqualsFresh(bool text, uint32_t seed) {
  // One seed drives the layout here and the machine's own random numbers below, so a failing run
  // can be repeated. The distribution may give other values with another standard library, hence
  // the full layout in the label.
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Machine m;
  UseDisplay(m, text);
  State& s = m.state;
  const int xs[] = {1, 2, 4, 6}, ys[] = {1, 2, 4};
  SetMirrorsX(s, xs[pick(0, text ? 2 : 3)]);
  SetMirrorsY(s, ys[pick(0, text ? 1 : 2)]);
  ComputeMirrorCells(s);
  s.scene.visibleSquares = static_cast<uint8_t>(pick(1, s.scene.maxSquares));
  s.scene.moveMode = static_cast<int16_t>('1' + pick(0, 2));
  std::string shapes;
  for (int i = 0; i < kSquareCount; ++i) {
    SelectSquare(s, i);
    Square& q = s.square();
    q.kind = static_cast<int16_t>(pick(0, 2) == 0 ? '1' : '2');
    q.chess = static_cast<int16_t>(pick(0, 1) == 0 ? '0' : '1');
    q.frozen = static_cast<int16_t>(pick(0, 7) == 0);
    // Placement and size of the courtyard come before the shape, because the ranges for width and
    // height below are taken from what is left of it.
    if (pick(0, 3) == 0) SetYardLeft(s, pick(0, q.yardWidth / 3));
    if (pick(0, 3) == 0) SetYardTop(s, pick(0, q.yardHeight / 3));
    if (pick(0, 3) == 0) SetYardWidth(s, pick(q.yardWidth / 2, q.yardWidth));
    // Now and then the shape takes the largest size, which tests squares that touch the sides of
    // their courtyard.
    const bool largest = pick(0, 3) == 0;
    if (q.kind == '1') {
      ASSERT_TRUE(SetWidth(s, largest ? q.yardWidth : pick(1, q.yardWidth)));
      ASSERT_TRUE(SetHeight(s, largest ? q.yardHeight : pick(1, q.yardHeight)));
    } else {
      // SetWidth counts the old slant against the courtyard, so it is cleared first; otherwise a
      // width within the range could be refused.
      q.slant = 0;
      const int most = std::min(q.yardWidth, q.yardHeight);
      ASSERT_TRUE(SetWidth(s, largest ? most : pick(1, most)));
      const int room = most - q.width;
      // For a diamond SetHeight sets the slant. In a courtyard of 80 x 50 a width of 30 leaves
      // room for -20 to 20.
      ASSERT_TRUE(SetHeight(s, largest ? (pick(0, 1) ? room : -room) : pick(-room, room)));
    }
    // These are the sizes asked for; EnsureLayoutFits may still reduce them before anything is
    // drawn.
    shapes += std::string(1, static_cast<char>(q.kind)) + std::to_string(q.width) + "/" +
              std::to_string(q.kind == '1' ? q.height : q.slant) + " ";
  }
  // Fitting can change sizes and mirror counts, so geometry and placement must follow it, and the
  // first drawing must follow the placement.
  EnsureLayoutFits(s);
  ComputeShapeGeometry(s);
  m.pc.SeedRandom(seed);
  PlaceSquares(s);
  ClearScreen(s);
  DrawAllSquares(s);
  const auto label = ::testing::Message()
                     << (text ? "text" : "13h") << " seed " << seed << " mirrors "
                     << s.scene.mirrorsX << "x" << s.scene.mirrorsY << " mode "
                     << char(s.scene.moveMode) << " squares " << int(s.scene.visibleSquares) << ": "
                     << shapes;
  // FreshDraw puts the screen back before it returns, so it does not matter which side of the
  // comparison is evaluated first.
  ASSERT_TRUE(Surface(m) == FreshDraw(m)) << label;
  int steps = 0, checked = 0;
  // The bound on passes ends the loop when every visible square is frozen and the step count stays
  // at 0.
  for (int pass = 0; steps < 3000 && pass < 10000; ++pass) {
    for (int i = 0; i < s.scene.visibleSquares; ++i) steps += Turn(s, i);
    // Compares about once per 1000 steps: going from 980 to 1040 raises the quotient to 1 and
    // triggers a check. Doing it after each step would redraw the screen thousands of times.
    if (steps / 1000 > checked) {
      checked = steps / 1000;
      ASSERT_TRUE(Surface(m) == FreshDraw(m)) << label << " after " << steps << " steps";
    }
  }
  ASSERT_TRUE(Surface(m) == FreshDraw(m)) << label;
}

TEST(RedrawStep, IncrementalRedrawEqualsAFreshDrawIn13h) {
  // A failed assertion leaves only the helper, so the remaining seeds still run.
  for (uint32_t seed = 1; seed <= 40; ++seed) CheckIncrementalEqualsFresh(false, seed);
}

TEST(RedrawStep, IncrementalRedrawEqualsAFreshDrawInText) {
  for (uint32_t seed = 1; seed <= 60; ++seed) CheckIncrementalEqualsFresh(true, seed);
}

}  // namespace
}  // namespace zentrova
