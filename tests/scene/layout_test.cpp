/*
 * Checks the arithmetic that divides the screen among mirrored copies and keeps every square
 * inside its share. ComputeMirrorCells turns screen size and mirror counts into full courtyards,
 * the setters then shrink the courtyard or size the shape of the current square, and PlaceSquares
 * picks random places once ComputeShapeGeometry has run. The setters refuse a bad value and leave
 * the old one, whereas EnsureLayoutFits takes whatever stands in the state and corrects it. Many
 * tests write the fields directly to get past the setters, and the last one does so with random
 * values to check the bounds as a whole.
 */
#include "scene/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "scene/motion.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::UseDisplay;

// Writes the counts without the setters, so that counts they would refuse reach ComputeMirrorCells
// too. That call also resets each courtyard to its full size, so any shrinking has to come after
// it.
void Mirrors(State& s, int x, int y) {
  s.scene.mirrorsX = static_cast<int16_t>(x);
  s.scene.mirrorsY = static_cast<int16_t>(y);
  ComputeMirrorCells(s);
}

// A courtyard is the screen divided by the count, rounded down, and the cell size is that times
// the count: 320 / 6 = 53, then 53 * 6 = 318, with two columns left over. A step is two
// courtyards, 106, except that a count of 1 steps by the whole screen.
TEST(ComputeMirrorCells, CellsCourtyardsAndSteps) {
  struct Case {
    bool text;
    int mx, my;
    int cellWidth, cellHeight, yardWidth, yardHeight, stepX, stepY;
  } cases[] = {
      {false, 6, 4, 318, 200, 53, 50, 106, 100},   {false, 1, 1, 320, 200, 320, 200, 320, 200},
      {false, 2, 2, 320, 200, 160, 100, 320, 200}, {false, 4, 6, 320, 198, 80, 33, 160, 66},
      {true, 6, 2, 78, 24, 13, 12, 26, 24},
  };
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, c.text);
    Mirrors(m.state, c.mx, c.my);
    for (const Square& q : m.state.squares) {
      EXPECT_EQ(q.cellWidth, c.cellWidth);
      EXPECT_EQ(q.cellHeight, c.cellHeight);
      EXPECT_EQ(q.yardWidth, c.yardWidth);
      EXPECT_EQ(q.yardHeight, c.yardHeight);
      EXPECT_EQ(q.stepX, c.stepX);
      EXPECT_EQ(q.stepY, c.stepY);
    }
    // The even counts are never below 2: a single mirror is raised to 2 and other counts stay as
    // they are.
    EXPECT_EQ(m.state.scene.mirrorsXEven, c.mx == 1 ? 2 : c.mx);
    EXPECT_EQ(m.state.scene.mirrorsYEven, c.my == 1 ? 2 : c.my);
  }
}

TEST(ComputeMirrorCells, CountsTheSettersWouldRefuseCountAsOne) {
  // Zero, odd, negative and larger than the screen: each kind of bad count is reset instead of
  // being used as a divisor.
  for (int bad : {0, 3, -2, 322, 7}) {
    Machine m;
    UseDisplay(m, false);
    Mirrors(m.state, bad, bad);
    EXPECT_EQ(m.state.scene.mirrorsX, 1) << bad;
    EXPECT_EQ(m.state.scene.mirrorsY, 1) << bad;
    EXPECT_EQ(m.state.squares[3].yardWidth, 320);
    EXPECT_EQ(m.state.squares[3].stepY, 200);
  }
  Machine m;  // before the display is set up every count above 1 is too large
  m.state.scene.screenWidth = m.state.scene.screenHeight = 0;
  Mirrors(m.state, 2, 2);
  EXPECT_EQ(m.state.scene.mirrorsX, 1);
  // With a count of 1 the division is 0 / 1, so an unset screen gives empty courtyards and no
  // division by zero.
  EXPECT_EQ(m.state.squares[0].yardWidth, 0);
}

// A count is accepted when it is 1, or even and no larger than the screen: for 25 rows 24 passes
// and 26 does not. The start value 4 is not among the values tried, so a refusal can be told from
// an acceptance.
TEST(Setters, MirrorCounts) {
  struct Case {
    int screenWidth, v;
    bool accepted;
  } cases[] = {{320, 3, false},   {320, 1, true},  {320, 2, true},   {320, 320, true},
               {320, 322, false}, {320, 0, false}, {320, -2, false}, {40, 40, true},
               {40, 42, false},   {25, 24, true},  {25, 26, false}};
  for (const Case& c : cases) {
    Machine m;
    // Both sides get the same size, so one table serves the two setters.
    m.state.scene.screenWidth = m.state.scene.screenHeight = static_cast<int16_t>(c.screenWidth);
    m.state.scene.mirrorsX = m.state.scene.mirrorsY = 4;
    SetMirrorsX(m.state, c.v);
    SetMirrorsY(m.state, c.v);
    EXPECT_EQ(m.state.scene.mirrorsX, c.accepted ? c.v : 4) << c.screenWidth << " " << c.v;
    EXPECT_EQ(m.state.scene.mirrorsY, c.accepted ? c.v : 4) << c.screenWidth << " " << c.v;
  }
}

TEST(Setters, CourtyardPlacementAndSize) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  SelectSquare(s, 2);
  Square& q = s.square();
  // Zero is accepted as a placement and takes nothing off the width.
  SetYardLeft(s, 0);
  EXPECT_EQ(q.yardWidth, 320);
  SetYardLeft(s, 320);  // refused: not below yardWidth
  EXPECT_EQ(q.yardLeft, 0);
  SetYardLeft(s, -1);
  EXPECT_EQ(q.yardLeft, 0);
  SetYardLeft(s, 5);
  EXPECT_EQ(q.yardLeft, 5);
  EXPECT_EQ(q.yardWidth, 315);
  // Repeated calls add up: 320 - 5 = 315, then 315 - 6 = 309, although the placement itself is
  // simply replaced.
  SetYardLeft(s, 6);  // the whole placement comes off the size in force
  EXPECT_EQ(q.yardWidth, 309);
  SetYardTop(s, 200);
  EXPECT_EQ(q.yardTop, 0);
  // The largest placement is one less than the height, which leaves a courtyard of a single row.
  SetYardTop(s, 199);
  EXPECT_EQ(q.yardHeight, 1);
  SetYardWidth(s, 310);  // a courtyard only shrinks
  EXPECT_EQ(q.yardWidth, 309);
  SetYardWidth(s, 0);
  EXPECT_EQ(q.yardWidth, 309);
  SetYardWidth(s, 100);
  EXPECT_EQ(q.yardWidth, 100);
  // The height is already 1, so 2 would enlarge it and is refused.
  SetYardHeight(s, 2);
  EXPECT_EQ(q.yardHeight, 1);
  EXPECT_EQ(s.squares[1].yardWidth, 320);  // only the current square changes
}

// Each limit is tried on both sides. A rectangle is checked one side at a time, while a diamond
// needs width + |slant| within the smaller side of the courtyard: 15 + 65 = 80 passes and 15 + 66
// does not. The capacity rule multiplies the new size by the number of copies, here counted once.
TEST(Setters, ShapeSizes) {
  struct Case {
    char kind;
    int yardWidth, yardHeight, mirrors, slant, width;  // state before the call
    bool height;                                       // SetHeight instead of SetWidth
    int v;
    bool accepted;
  } cases[] = {
      // Rectangles: inside the courtyard and, once, within the capacity.
      {'1', 80, 100, 1, 0, 10, false, 80, true},
      {'1', 80, 100, 1, 0, 10, false, 81, false},
      {'1', 80, 100, 1, 0, 10, false, 0, false},
      {'1', 80, 100, 1, 0, 10, true, 100, true},
      {'1', 80, 100, 1, 0, 10, true, 101, false},
      {'1', 80, 100, 1, 0, 10, true, 0, false},
      {'1', 160, 100, 10, 0, 10, false, 100, true},  // 100 x 100 copies = 10000
      {'1', 160, 100, 10, 0, 10, false, 101, false},
      // Diamonds: width and |slant| share the courtyard.
      {'2', 80, 100, 1, 0, 10, false, 80, true},
      {'2', 80, 100, 1, 5, 10, false, 75, true},
      {'2', 80, 100, 1, 5, 10, false, 76, false},
      {'2', 80, 100, 1, -5, 10, false, 76, false},
      {'2', 100, 40, 1, 0, 10, false, 41, false},
      {'2', 80, 100, 1, 0, 10, false, 0, false},
      {'2', 80, 100, 1, 0, 15, true, 65, true},
      {'2', 80, 100, 1, 0, 15, true, -65, true},
      {'2', 80, 100, 1, 0, 15, true, 66, false},
      {'2', 80, 100, 1, 0, 15, true, -66, false},
      {'2', 80, 100, 1, 0, 15, true, 0, true},
      {'2', 160, 100, 10, 0, 15, true, 85, true},    // 85 x 100 copies within 10000
      {'2', 240, 200, 10, 0, 15, true, 101, false},  // 101 x 100 copies over it
      {'2', 240, 200, 10, 0, 15, true, -101, true},  // a negative product always passes
      // Other kinds take no size.
      {'3', 80, 100, 1, 0, 10, false, 5, false},
      {'3', 80, 100, 1, 0, 10, true, 5, false},
  };
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, false);
    State& s = m.state;
    // The counts are written without ComputeMirrorCells, which would replace the courtyard sizes
    // given by the table.
    s.scene.mirrorsX = static_cast<int16_t>(c.mirrors);
    s.scene.mirrorsY = static_cast<int16_t>(c.mirrors);
    SelectSquare(s, 1);
    Square& q = s.square();
    q.kind = c.kind;
    q.yardWidth = static_cast<int16_t>(c.yardWidth);
    q.yardHeight = static_cast<int16_t>(c.yardHeight);
    q.slant = static_cast<int16_t>(c.slant);
    q.width = static_cast<int16_t>(c.width);
    // A copy of the whole square, because a refused call must leave width, height and slant as
    // they were.
    const Square before = q;
    const bool answer = c.height ? SetHeight(s, c.v) : SetWidth(s, c.v);
    const auto label = ::testing::Message() << "case " << (&c - cases);
    EXPECT_EQ(answer, c.accepted) << label;
    if (!c.accepted) {
      EXPECT_EQ(q.width, before.width) << label;
      EXPECT_EQ(q.height, before.height) << label;
      EXPECT_EQ(q.slant, before.slant) << label;
    } else if (!c.height) {
      EXPECT_EQ(q.width, c.v) << label;
    } else if (c.kind == '1') {
      EXPECT_EQ(q.height, c.v) << label;
    } else {
      // On a diamond SetHeight stores its value as the slant, sign included, and leaves the height
      // alone.
      EXPECT_EQ(q.slant, c.v) << label;
      EXPECT_EQ(q.height, before.height) << label;
    }
  }
}

// Two limits are tested. The size times the mirror count must fit the screen, where a diamond
// counts width + |slant|: (45 + 6) * 4 = 204 is over 200. Twice the longer side times all copies
// must fit the capacity, and there width and |slant| are not added: width 1 with slant 25 gives 2
// * 25 * 4 = 200 and still fits.
TEST(LayoutExceedsLimits, ScreenAndDoubledCapacity) {
  struct Case {
    int mx, my, capacity;
    char kind;
    int width, height, slant;
    bool exceeds;
  } cases[] = {
      {4, 1, 10000, '2', 61, 0, 0, false},   {6, 1, 10000, '2', 61, 0, 0, true},  // 366 > 320
      {1, 4, 10000, '2', 45, 0, 5, false},   {1, 4, 10000, '2', 45, 0, 6, true},  // 51 x 4 > 200
      {1, 4, 10000, '1', 10, 60, 0, true},   {1, 2, 10000, '1', 10, 60, 0, false},
      {32, 1, 10000, '1', 10, 1, 0, false},  {34, 1, 10000, '1', 10, 1, 0, true},  // 340 > 320
      {2, 100, 10000, '1', 25, 1, 0, false},  // 2 x 25 x 200 copies = 10000
      {2, 100, 10000, '1', 26, 1, 0, true},  {2, 2, 200, '1', 20, 25, 0, false},
      {2, 2, 200, '1', 20, 26, 0, true},  // 2 x 26 x 4 > 200
      {2, 2, 200, '2', 1, 0, 25, false},     {2, 2, 200, '2', 1, 0, -26, true},
      {2, 2, 200, '2', 1, 26, 0, false},  // a diamond's height is no size
  };
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, false);
    State& s = m.state;
    // With the other squares at one cell each, the result depends on the one square set up below.
    for (Square& q : s.squares) {  // the others small
      q.kind = '1';
      q.width = q.height = 1;
    }
    Square& q = s.squares[5];  // invisible squares count as well
    q.kind = c.kind;
    q.width = static_cast<int16_t>(c.width);
    q.height = static_cast<int16_t>(c.height);
    q.slant = static_cast<int16_t>(c.slant);
    s.scene.mirrorsX = static_cast<int16_t>(c.mx);
    s.scene.mirrorsY = static_cast<int16_t>(c.my);
    s.scene.plotCapacity = static_cast<int16_t>(c.capacity);
    s.scene.visibleSquares = 1;
    EXPECT_EQ(LayoutExceedsLimits(s), c.exceeds) << "case " << (&c - cases);
  }
}

// With a single mirror a placement of 5 gives origin 4, as placements count from 1 and origins
// from 0. Without a placement the courtyard is centred: (320 - 100) / 2 = 110 and (200 - 60) / 2 =
// 70.
TEST(PlaceSquares, OriginsFollowPlacementsAndMirrors) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  ComputeMirrorCells(s);
  SelectSquare(s, 0);
  SetYardLeft(s, 5);  // courtyard 320 wide: 315 left
  SelectSquare(s, 1);
  SetYardWidth(s, 100);
  SetYardHeight(s, 60);
  SelectSquare(s, 2);
  SetYardTop(s, 1);
  // Narrow enough for the smallest courtyard here, 60 rows, so that each visible square can be
  // placed.
  for (Square& q : s.squares) q.width = 21;
  ComputeShapeGeometry(s);
  s.scene.visibleSquares = 3;
  PlaceSquares(s);
  // PlaceSquares selects the squares one after another and leaves the last visible one current.
  EXPECT_EQ(s.currentSquare, 2);
  EXPECT_EQ(s.squares[0].originX, 4);
  EXPECT_EQ(s.squares[0].originY, 0);  // changing one never changes the other
  EXPECT_EQ(s.squares[1].originX, 110);
  EXPECT_EQ(s.squares[1].originY, 70);
  EXPECT_EQ(s.squares[2].originX, 0);
  EXPECT_EQ(s.squares[2].originY, 0);

  Mirrors(s, 2, 2);  // placements stay, courtyards start at the cell's corner
  // The new mirror cells reset the courtyard sizes but not yardLeft, so square 0 keeps origin 4,
  // while square 1 is no longer centred and starts at 0.
  PlaceSquares(s);
  EXPECT_EQ(s.squares[0].originX, 4);
  EXPECT_EQ(s.squares[1].originX, 0);
  EXPECT_EQ(s.squares[1].originY, 0);
}

// Two numbers for the anchor, then those of ChooseDestination, square after square.
TEST(PlaceSquares, DrawsRandomNumbersInTheirOrder) {
  Machine m;
  // The second machine is used only as a random generator. Started from the same seed, it
  // foretells each number PlaceSquares should have drawn.
  Machine reference;
  UseDisplay(m, false);
  State& s = m.state;
  ComputeMirrorCells(s);
  // The changed squares cover the branches below: a rectangle, a negative slant, and one square
  // with chess set, which may differ from its anchor on both axes.
  s.squares[1].kind = '1';
  s.squares[1].width = 30;
  s.squares[1].height = 20;
  s.squares[2].slant = -7;
  s.squares[4].chess = '1';
  ComputeShapeGeometry(s);
  for (uint32_t seed : {1u, 2u, 99u}) {
    m.pc.SeedRandom(seed);
    reference.pc.SeedRandom(seed);
    PlaceSquares(s);
    // Each call uses up one number, so the calls below stand in separate statements; their order
    // is the very thing being tested.
    auto next = [&](int factor) { return ScaleRandom(reference.pc.Random(), factor); };
    for (int i = 0; i < 7; ++i) {
      const Square& q = s.squares[i];
      const bool rect = q.kind == '1';
      // The factor is the number of columns where the shape fits: a width of 30 leaves 320 - 30 +
      // 1 = 291. For a diamond the drawn column is that of its box, and the rest moves it to the
      // top vertex: with width 5 and slant 2, column 0 becomes 0 + 2 + 1 + 2 = 5.
      const int ax = rect ? next(320 - q.width + 1) + 1
                          : next(320 - q.span + 1) + (q.width >> 1) + 1 + q.slantPos;
      const int ay = rect ? next(200 - q.height + 1) + 1 : next(200 - q.span + 1) + 1;
      int tx = rect ? next(320 - q.width + 1) + 1
                    : next(320 - q.span + 1) + (q.width >> 1) + 1 + q.slantPos;
      int ty = rect ? next(200 - q.height + 1) + 1 : next(200 - q.span + 1) + 1;
      // Without chess the target must share a row or column with the anchor. The extra number is
      // drawn only when neither matches already, so a draw made in any other case would shift the
      // numbers of the squares after it.
      if (q.chess == '0' && tx != ax && ty != ay) {
        if (next(2) != 0) {
          tx = ax;
        } else {
          ty = ay;
        }
      }
      EXPECT_EQ(q.anchorLeft, ax) << i;
      EXPECT_EQ(q.anchorTop, ay) << i;
      EXPECT_EQ(q.left, ax);
      EXPECT_EQ(q.bottom, ay + q.height - 1);
      EXPECT_EQ(q.anchorRight, ax + q.width - 1);
      EXPECT_EQ(q.targetX, tx) << i;
      EXPECT_EQ(q.targetY, ty) << i;
    }
    // Equal next numbers show that both generators have used up the same count, so nothing extra
    // was drawn after the last square.
    EXPECT_EQ(m.pc.Random(), reference.pc.Random()) << "seed " << seed;
  }
}

// Only the value that breaks a limit is corrected; the kind and every value that fits stay.
TEST(EnsureLayoutFits, CorrectsOnlyTheSizeThatBreaksALimit) {
  struct Shape {
    int kind, width, height, slant;
    // Defaulted comparison needs C++20; it compares the four members and lets EXPECT_EQ take whole
    // shapes.
    bool operator==(const Shape&) const = default;
  };
  struct Case {
    Shape given, fitted;
  };
  // 80 x 25 cells, one mirror cell: a courtyard of 80 x 25.
  const Case cases[] = {
      {{'1', 30, 20, 0}, {'1', 30, 20, 0}},    // fits: untouched
      {{'2', 20, 0, 3}, {'2', 20, 0, 3}},      // fits: untouched
      {{'2', 10, 0, 12}, {'2', 10, 0, 12}},    // a span of 22 fits 25 rows
      {{'1', 20, 0, 0}, {'1', 20, 20, 0}},     // t11: no height yet, as high as wide
      {{'1', 61, 0, 0}, {'1', 61, 25, 0}},     // ... within the 25 rows
      {{'1', 120, 0, 0}, {'1', 80, 25, 0}},    // t11 x1120: both sizes cut to the courtyard
      {{'1', 30, -4, 0}, {'1', 30, 25, 0}},    // a negative height is none either
      {{'1', 0, 10, 0}, {'1', 61, 10, 0}},     // no width: the table's 61
      {{'2', 10, 0, -16}, {'2', 10, 0, -15}},  // 26 rows: the slant gives one up
      {{'2', 61, 0, 0}, {'2', 25, 0, 0}},      // 61 does not fit 25 rows
      {{'2', 30, 0, 7}, {'2', 25, 0, 0}},      // the width comes first, then the room left
      {{'7', 61, 0, 0}, {'2', 25, 0, 0}},      // no such kind: a diamond
  };
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, true);
    State& s = m.state;
    // Full courtyards must exist before fitting, since the sizes are cut to them.
    ComputeMirrorCells(s);
    Square& q = s.squares[0];
    q.kind = static_cast<int16_t>(c.given.kind);
    q.width = static_cast<int16_t>(c.given.width);
    q.height = static_cast<int16_t>(c.given.height);
    q.slant = static_cast<int16_t>(c.given.slant);
    // The other squares fit from the start, so a change in square 1 would mean that the correction
    // of square 0 had spread.
    for (int i = 1; i < kSquareCount; ++i) s.squares[i].width = 15;
    EnsureLayoutFits(s);
    const Shape fitted{q.kind, q.width, q.height, q.slant};
    EXPECT_EQ(fitted, c.fitted) << char(c.given.kind) << " " << c.given.width << " "
                                << c.given.height << " " << c.given.slant;
    // The span is already up to date here without a call to ComputeShapeGeometry, so fitting has
    // to refresh the geometry for the sizes it changes.
    EXPECT_EQ(q.span, q.width + std::abs(q.slant));
    EXPECT_EQ(s.scene.mirrorsX, 1);
    EXPECT_EQ(s.squares[1].width, 15);
    EXPECT_FALSE(LayoutExceedsLimits(s));
  }
}

// A count outside the range becomes the largest one for the mode, 7 in 13h and 4 in text. That
// holds for 0 too, which does not become 1.
TEST(EnsureLayoutFits, SquareCountWithinOneAndTheModesMost) {
  struct Case {
    bool text;
    int given, fitted;
  };
  const Case cases[] = {{false, 0, 7}, {false, 255, 7}, {false, 3, 3}, {true, 0, 4},
                        {true, 7, 4},  {true, 255, 4},  {true, 2, 2}};
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, c.text);
    m.state.scene.visibleSquares = static_cast<uint8_t>(c.given);
    ComputeMirrorCells(m.state);
    EnsureLayoutFits(m.state);
    EXPECT_EQ(m.state.scene.visibleSquares, c.fitted) << c.text << " " << c.given;
  }
}

TEST(EnsureLayoutFits, PlacementsAreAppliedAgainToTheNewCells) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  ComputeMirrorCells(s);
  for (Square& q : s.squares) q.width = 30;
  SelectSquare(s, 0);
  SetYardLeft(s, 100);  // 220 left of 320
  SelectSquare(s, 1);
  SetYardLeft(s, 200);
  SelectSquare(s, 2);
  SetYardTop(s, 20);
  // The placements stay in the squares while the courtyard sizes start over, so until the next
  // call placement plus size can reach past the cell.
  Mirrors(s, 2, 2);  // cells of 160 x 100; the courtyards are full cells again
  EnsureLayoutFits(s);
  EXPECT_EQ(s.squares[0].yardLeft, 100);
  EXPECT_EQ(s.squares[0].yardWidth, 60);  // columns 100..159 of the cell
  EXPECT_EQ(s.squares[0].width, 30);
  // 200 is not below the new cell width of 160, so the placement goes to 0 and the courtyard gets
  // the whole cell.
  EXPECT_EQ(s.squares[1].yardLeft, 0);  // a placement past the cell is dropped
  EXPECT_EQ(s.squares[1].yardWidth, 160);
  EXPECT_EQ(s.squares[1].width, 30);
  EXPECT_EQ(s.squares[2].yardTop, 20);
  EXPECT_EQ(s.squares[2].yardHeight, 80);
  const int16_t before = s.squares[0].yardWidth;
  // Unlike SetYardLeft, which takes the placement off again at each call, fitting must not shrink
  // a courtyard that has already been reduced: 60 stays 60.
  EnsureLayoutFits(s);  // a second call changes nothing
  EXPECT_EQ(s.squares[0].yardWidth, before);
  EXPECT_EQ(s.squares[2].yardHeight, 80);
}

// Four copies need 2 * 30 * 4 = 240 entries, over the capacity of 200. Giving up the horizontal
// mirrors comes first and leaves 2 * 30 * 2 = 120, so the vertical count can stay at 2.
TEST(EnsureLayoutFits, MirrorCountsGoBackToOneWhenTheLimitsAreExceeded) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  s.scene.plotCapacity = 200;
  for (Square& q : s.squares) {
    q.kind = '1';
    q.width = q.height = 30;  // 30 x 4 copies fits once, not twice
  }
  Mirrors(s, 2, 2);
  EnsureLayoutFits(s);
  EXPECT_EQ(s.scene.mirrorsX, 1);
  EXPECT_EQ(s.scene.mirrorsY, 2);
  // The courtyard has grown from 160 back to 320, so the cells are worked out again after a count
  // is changed.
  EXPECT_EQ(s.squares[0].yardWidth, 320);
  EXPECT_EQ(s.squares[0].width, 30);
  EXPECT_FALSE(LayoutExceedsLimits(s));

  // The odd count is written straight into the state, without ComputeMirrorCells, so fitting has
  // to catch it by itself.
  s.scene.mirrorsX = 3;  // never reaches a division
  EnsureLayoutFits(s);
  EXPECT_EQ(s.scene.mirrorsX, 1);
  EXPECT_EQ(s.squares[6].stepX, 320);

  s.squares[4].width = 150;  // over the capacity even once: cut to fit it twice
  EnsureLayoutFits(s);
  EXPECT_EQ(s.squares[4].kind, '1');
  // Two copies remain, one across and two down, so the longest side allowed is 200 / (2 * 2) = 50.
  // The height of 30 is below that and stays.
  EXPECT_EQ(s.squares[4].width, 50);
  EXPECT_EQ(s.squares[4].height, 30);
}

// Whatever the sizes, placements and mirror counts, after EnsureLayoutFits every courtyard lies
// in its mirror cell and every placed square in its courtyard.
TEST(EnsureLayoutFits, AnyValuesEndInsideTheCells) {
  // A fixed seed makes the 300 rounds the same on each run, so the round number in a message is
  // enough to find a failing layout again.
  std::mt19937 rng(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    Machine m;
    const bool text = round % 3 == 0;
    UseDisplay(m, text);
    State& s = m.state;
    // The ranges deliberately go past what the setters take: negative and odd counts, sizes below
    // 1 and placements beyond the screen.
    s.scene.mirrorsX = static_cast<int16_t>(pick(-2, 12));
    s.scene.mirrorsY = static_cast<int16_t>(pick(-2, 12));
    for (Square& q : s.squares) {
      // About a quarter are rectangles; of the others one in six gets '0', which is no kind and
      // has to be turned into a diamond.
      q.kind = static_cast<int16_t>(pick(0, 3) == 0 ? '1' : pick(0, 5) == 0 ? '0' : '2');
      q.width = static_cast<int16_t>(pick(-5, 400));
      q.height = static_cast<int16_t>(pick(-5, 300));
      q.slant = static_cast<int16_t>(pick(-300, 300));
      q.yardLeft = static_cast<int16_t>(pick(0, 3) == 0 ? 0 : pick(-3, 330));
      q.yardTop = static_cast<int16_t>(pick(0, 3) == 0 ? 0 : pick(-3, 210));
    }
    ComputeMirrorCells(s);
    EnsureLayoutFits(s);
    ASSERT_FALSE(LayoutExceedsLimits(s)) << "round " << round;
    m.pc.SeedRandom(round);
    // Set after the fitting, so that as many squares as the mode allows are placed and checked,
    // whatever count was visible before.
    s.scene.visibleSquares = s.scene.maxSquares;
    PlaceSquares(s);
    // The size of one mirror cell, not the cellWidth field, which spans all the copies. Both
    // counts are at least 1 after the correction, so the divisions are defined.
    const int cellWidth = s.scene.screenWidth / s.scene.mirrorsX;
    const int cellHeight = s.scene.screenHeight / s.scene.mirrorsY;
    for (int i = 0; i < s.scene.visibleSquares; ++i) {
      const Square& q = s.squares[i];
      ASSERT_GE(q.originX, 0);
      ASSERT_GE(q.originY, 0);
      ASSERT_LE(q.originX + q.yardWidth, cellWidth) << "round " << round << " square " << i;
      ASSERT_LE(q.originY + q.yardHeight, cellHeight) << "round " << round << " square " << i;
      // The left of a diamond is the column of its top vertex, so its box is worked out from the
      // geometry: width 5 and slant 2 at column 5 begin at 5 - 2 - 2 = 1.
      const int left = q.kind == '1' ? q.left : q.left - (q.width >> 1) - q.slantPos;
      const int right = q.kind == '1' ? q.right : q.left + q.reachRight;
      // A diamond's rows come from the span, width + |slant|, since its height field plays no part
      // in the shape.
      const int bottom = q.kind == '1' ? q.bottom : q.top + q.span - 1;
      // Places count from 1 within the courtyard, so the columns allowed are 1 to yardWidth, both
      // included.
      ASSERT_GE(left, 1) << "round " << round << " square " << i;
      ASSERT_LE(right, q.yardWidth) << "round " << round << " square " << i;
      ASSERT_GE(q.top, 1);
      ASSERT_LE(bottom, q.yardHeight) << "round " << round << " square " << i;
    }
  }
}

}  // namespace
}  // namespace zentrova
