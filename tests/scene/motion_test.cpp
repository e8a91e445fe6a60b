/*
 * Checks how squares and diamonds pick random positions, choose the end of a leg and step towards
 * it one cell at a time. The lower-level formulas come first, then single legs, then long runs
 * that tie them together. Tests reach the code through a Machine, whose state holds the selected
 * square and whose pc supplies random numbers, so the seed decides every outcome. Several tests
 * seed a second Machine alike and replay the expected draws on it, which makes the order and
 * number of draws part of the checked behaviour.
 */
#include "scene/motion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::SeedGiving;
using testing::UseDisplay;

// The result is random * factor / 32768 rounded down, so a factor n yields 0 to n - 1. For example
// 32767 * 260 = 8519420, which gives 259, and 16384 * 2 is the first product to reach 1. The
// factor 30000 needs a product far beyond 16 bits. A factor below 1 counts as 1 and therefore
// always gives 0.
TEST(ScaleRandom, FormsTheProductExactlyAndClampsFactorsBelowOne) {
  struct Case {
    int random, factor, expected;
  } cases[] = {
      {0, 260, 0},           {32767, 260, 259}, {32767, 320, 319}, {16383, 2, 0},  {16384, 2, 1},
      {32767, 2, 1},         {32767, 1, 0},     {32767, 0, 0},     {32767, -5, 0},  // would be -4
      {32767, 30000, 29999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleRandom(c.random, c.factor), c.expected) << c.random << " x " << c.factor;
  }
}

// The random-position formulas at both ends of Random(), through the PC's random source.
TEST(RandomPositions, ExtremesOfRandom) {
  Machine m;
  struct Case {
    int random;
    // A shape 61 wide on 320 columns has 320 - 61 + 1 = 260 starting cells, so the extremes are 1
    // and 260. The diamond's x is its top vertex, 61 >> 1 = 30 columns right of its leftmost cell,
    // hence 31 and 290. Vertically 200 - 61 + 1 leaves 140 rows.
    int coordinate, diamondX, diamondY;
  } cases[] = {{0, 1, 31, 1}, {32767, 260, 290, 140}};
  for (const Case& c : cases) {
    // Each position uses up a draw, so the source is seeded again before every call.
    SeedGiving(m.pc, c.random);
    EXPECT_EQ(RandomCoordinate(m.state, 320, 61), c.coordinate);
    SeedGiving(m.pc, c.random);
    EXPECT_EQ(RandomDiamondX(m.state, 320, 61, 0, 0), c.diamondX);
    SeedGiving(m.pc, c.random);
    EXPECT_EQ(RandomDiamondY(m.state, 200, 61, 0), c.diamondY);
  }
  // Slants move the top vertex by slantPos and shrink the range by |slant|.
  SeedGiving(m.pc, 32767);
  EXPECT_EQ(RandomDiamondX(m.state, 320, 61, 5, 5), 290);  // leftmost column 320 - 66 + 1
  SeedGiving(m.pc, 0);
  EXPECT_EQ(RandomDiamondX(m.state, 320, 61, 5, 5), 36);  // leftmost column 1
  SeedGiving(m.pc, 32767);
  // The slant counts by its size, not its sign: 200 - 61 - 5 + 1 = 135 rows remain.
  EXPECT_EQ(RandomDiamondY(m.state, 200, 61, -5), 135);
}

// The range would be 50 - 61 + 1 = -10 here; the clamp in ScaleRandom turns it into a single
// choice, so low, middle and high draws all give the same cell.
TEST(RandomPositions, ShapeLargerThanItsCourtyardStartsAtTheFirstCell) {
  Machine m;
  for (int random : {0, 16384, 32767}) {
    SeedGiving(m.pc, random);
    EXPECT_EQ(RandomCoordinate(m.state, 50, 61), 1);
    SeedGiving(m.pc, random);
    EXPECT_EQ(RandomDiamondX(m.state, 50, 61, 0, 0), 31);  // leftmost column 1
    SeedGiving(m.pc, random);
    EXPECT_EQ(RandomDiamondX(m.state, 50, 20, 40, 40), 51);  // 51 - 10 - 40 = 1
    SeedGiving(m.pc, random);
    EXPECT_EQ(RandomDiamondY(m.state, 20, 61, -3), 1);
  }
}

// A square on a full 13h screen, its anchor and current rectangle at (left, top).
void PutSquare(Machine& m, char kind, char chess, int left, int top) {
  m.state.squares[0] = Square{};
  UseDisplay(m, false);
  SelectSquare(m.state, 0);
  Square& q = m.state.square();
  q.kind = kind;
  q.chess = chess;
  q.width = 5;
  // For kind '2' the height field holds the slant, so 0 makes an upright diamond. It has to be set
  // before the geometry is computed.
  q.height = kind == '1' ? 4 : 0;
  ComputeShapeGeometry(m.state);
  q.anchorLeft = q.left = static_cast<int16_t>(left);
  q.anchorTop = q.top = static_cast<int16_t>(top);
  q.anchorRight = q.right = static_cast<int16_t>(left + q.width - 1);
  q.anchorBottom = q.bottom = static_cast<int16_t>(top + q.height - 1);
}

TEST(ChooseDestination, RookLegsKeepOneCoordinateAndRunStraight) {
  Machine m;
  // Legs that really move along one axis only; a leg of zero length counts in neither.
  int vertical = 0, horizontal = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    for (char kind : {'1', '2'}) {
      PutSquare(m, kind, '0', 100, 80);
      m.pc.SeedRandom(seed);
      ChooseDestination(m.state);
      Square& q = m.state.square();
      ASSERT_TRUE(q.targetX == q.anchorLeft || q.targetY == q.anchorTop);
      vertical += q.targetX == q.anchorLeft && q.targetY != q.anchorTop;
      horizontal += q.targetY == q.anchorTop && q.targetX != q.anchorLeft;
      // Taken before the first step, since q is a reference and its left and top change as the leg
      // runs.
      const int dx = q.targetX - q.left, dy = q.targetY - q.top;
      // The step limit keeps a leg that misses its target from looping forever; the assertions
      // after the loop then fail.
      for (int step = 0; step < 1000 && !(q.left == q.targetX && q.top == q.targetY); ++step) {
        const int left = q.left, top = q.top;
        StepSquare(m.state);
        ASSERT_EQ(q.left - left, dx > 0 ? 1 : (dx < 0 ? -1 : 0));
        ASSERT_EQ(q.top - top, dy > 0 ? 1 : (dy < 0 ? -1 : 0));
        q.movedDown = q.movedUp = q.movedLeft = q.movedRight = 0;
      }
      ASSERT_EQ(q.left, q.targetX);
      ASSERT_EQ(q.top, q.targetY);
    }
  }
  // The rook's coin goes both ways.
  EXPECT_GT(vertical, 100);
  EXPECT_GT(horizontal, 100);
}

// The reference machine repeats the draws in the order x, y, coin. When x or y already equals the
// start, the leg is straight and no coin may be drawn.
TEST(ChooseDestination, RookDrawsItsCoinOnlyWhenBothCoordinatesDiffer) {
  Machine m;
  Machine reference;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    PutSquare(m, '2', '0', 100, 80);
    m.pc.SeedRandom(seed);
    reference.pc.SeedRandom(seed);
    ChooseDestination(m.state);
    const int x = RandomDiamondX(reference.state, 320, 5, 0, 0);
    const int y = RandomDiamondY(reference.state, 200, 5, 0);
    const Square& q = m.state.square();
    if (x != 100 && y != 80) {
      // A coin in the upper half, 16384 and above, keeps the column and makes the leg vertical;
      // the lower half keeps the row.
      const bool keepColumn = reference.pc.Random() >= 16384;
      EXPECT_EQ(q.targetX, keepColumn ? 100 : x);
      EXPECT_EQ(q.targetY, keepColumn ? y : 80);
    } else {
      EXPECT_EQ(q.targetX, x);
      EXPECT_EQ(q.targetY, y);
    }
    // Equal next numbers show that both machines have used up the same number of draws.
    EXPECT_EQ(m.pc.Random(), reference.pc.Random()) << "seed " << seed;
  }
}

// From (10, 10) to (13, 12) takes 3 + 2 = 5 single-axis steps. The seed may change their order but
// not their number.
TEST(StepSquare, QueenLegIsAStaircaseOfExactlyTheDistance) {
  Machine m;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    PutSquare(m, '1', '1', 10, 10);
    Square& q = m.state.square();
    q.targetX = 13;
    q.targetY = 12;
    m.pc.SeedRandom(seed);
    int rights = 0, downs = 0, steps = 0;
    do {
      StepSquare(m.state);
      ++steps;
      rights += q.movedRight;
      downs += q.movedDown;
      ASSERT_EQ(q.movedRight + q.movedDown, 1);
      ASSERT_EQ(q.movedLeft + q.movedUp, 0);
      // The opposite edges must travel with the top left corner: width 5 and height 4 put them 4
      // and 3 cells away.
      ASSERT_EQ(q.right, q.left + 4);
      ASSERT_EQ(q.bottom, q.top + 3);
      ASSERT_EQ(q.prevLeft + q.movedRight, q.left);
      ASSERT_EQ(q.prevTop + q.movedDown, q.top);
      // Cleared so that the sums in the next pass count that step alone.
      q.movedRight = q.movedDown = 0;
    } while (!(q.left == 13 && q.top == 12) && steps < 100);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(rights, 3);
    EXPECT_EQ(downs, 2);
  }
}

// The step table: which move a leg makes from a position for a given coin.
TEST(StepSquare, StepTable) {
  struct Case {
    // Anchor, target, current position and coin. While both axes are open, coin 1 moves vertically
    // and coin 0 horizontally. Once one axis has arrived the other one moves, even if the coin
    // picks the finished axis, as with (20, 15) and coin 0.
    int al, at, tx, ty, l, t, coin;
    int dx, dy;
  } cases[] = {
      {10, 10, 20, 20, 12, 15, 1, 0, 1},  {10, 10, 20, 20, 12, 15, 0, 1, 0},
      {10, 10, 20, 20, 20, 15, 0, 0, 1},  {10, 10, 20, 20, 12, 20, 1, 1, 0},
      {20, 20, 10, 10, 15, 15, 1, 0, -1}, {20, 20, 10, 10, 15, 15, 0, -1, 0},
      {20, 20, 10, 10, 10, 15, 0, 0, -1}, {20, 20, 10, 10, 15, 10, 1, -1, 0},
      {10, 20, 20, 10, 15, 15, 1, 0, -1}, {10, 20, 20, 10, 15, 15, 0, 1, 0},
      {10, 20, 20, 10, 20, 15, 0, 0, -1}, {10, 20, 20, 10, 15, 10, 1, 1, 0},
      {20, 10, 10, 20, 15, 15, 1, 0, 1},  {20, 10, 10, 20, 15, 15, 0, -1, 0},
      {20, 10, 10, 20, 10, 15, 0, 0, 1},  {20, 10, 10, 20, 15, 20, 1, -1, 0},
      {10, 10, 10, 20, 10, 15, 0, 0, 1},  {10, 20, 10, 10, 10, 15, 1, 0, -1},
      {10, 10, 20, 10, 15, 10, 1, 1, 0},  {20, 10, 10, 10, 15, 10, 0, -1, 0},
      {10, 10, 10, 10, 10, 10, 1, 0, 0},
  };
  Machine m;
  for (const Case& c : cases) {
    PutSquare(m, '1', '1', c.l, c.t);
    Square& q = m.state.square();
    // PutSquare has set the anchor to the current position, so the leg's real start must be
    // written after it.
    q.anchorLeft = static_cast<int16_t>(c.al);
    q.anchorTop = static_cast<int16_t>(c.at);
    q.targetX = static_cast<int16_t>(c.tx);
    q.targetY = static_cast<int16_t>(c.ty);
    SeedGiving(m.pc, c.coin ? 32767 : 0);
    StepSquare(m.state);
    EXPECT_EQ(q.left - c.l, c.dx) << "case " << (&c - cases);
    EXPECT_EQ(q.top - c.t, c.dy) << "case " << (&c - cases);
    EXPECT_EQ(q.movedDown + q.movedUp + q.movedLeft + q.movedRight, (c.dx != 0) + (c.dy != 0));
    EXPECT_EQ(q.movedRight, c.dx > 0);
    EXPECT_EQ(q.movedLeft, c.dx < 0);
    EXPECT_EQ(q.movedDown, c.dy > 0);
    EXPECT_EQ(q.movedUp, c.dy < 0);
  }
}

// The draw happens even when its value cannot matter, so the random sequence advances by one per
// call whatever the position.
TEST(StepSquare, DrawsOneRandomNumberOnEveryCall) {
  Machine m;
  Machine reference;
  PutSquare(m, '2', '1', 100, 80);
  Square& q = m.state.square();
  q.targetX = 103;  // a staircase: once one axis has arrived the coin goes unused
  q.targetY = 81;
  m.pc.SeedRandom(77);
  reference.pc.SeedRandom(77);
  int calls = 0;
  while (!(q.left == 103 && q.top == 81) && calls < 10) {
    StepSquare(m.state);
    reference.pc.Random();
    ++calls;
  }
  // Three columns plus one row make four steps.
  EXPECT_EQ(calls, 4);
  q.anchorLeft = q.left;  // a leg that ends where it starts: no move, one draw
  q.anchorTop = q.top;
  StepSquare(m.state);
  reference.pc.Random();
  EXPECT_EQ(q.left, 103);
  EXPECT_EQ(q.top, 81);
  EXPECT_EQ(m.pc.Random(), reference.pc.Random());
}

// Before arrival, modes '1' and '2' answer true and mode '3' false; on arrival every mode answers
// true.
TEST(CheckArrival, StartsTheNextLegOnArrivalAndAnswersByMoveMode) {
  Machine m;
  for (char mode : {'1', '2', '3'}) {
    PutSquare(m, '1', '1', 10, 10);
    m.state.scene.moveMode = mode;
    Square& q = m.state.square();
    q.targetX = 11;
    q.targetY = 10;
    EXPECT_EQ(CheckArrival(m.state), mode != '3');
    EXPECT_EQ(q.anchorLeft, 10);  // not arrived: the leg is untouched
    EXPECT_EQ(q.targetX, 11);
    StepSquare(m.state);
    Machine reference;
    // Seeded after the step, because the step uses up a draw that the reference does not repeat.
    m.pc.SeedRandom(5);
    reference.pc.SeedRandom(5);
    EXPECT_TRUE(CheckArrival(m.state));
    // The finished position becomes the new anchor: 11 + 5 - 1 = 15 for the right edge and 10 + 4
    // - 1 = 13 for the bottom.
    EXPECT_EQ(q.anchorLeft, 11);
    EXPECT_EQ(q.anchorTop, 10);
    EXPECT_EQ(q.anchorRight, 15);
    EXPECT_EQ(q.anchorBottom, 13);
    const int x = RandomCoordinate(reference.state, 320, 5);
    const int y = RandomCoordinate(reference.state, 200, 4);
    EXPECT_EQ(q.targetX, x);  // queen: the destination stays as drawn
    EXPECT_EQ(q.targetY, y);
  }
}

// Whatever the sizes the setters let through, legs never leave the courtyard.
TEST(Motion, SquaresStayInsideTheirCourtyards) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Machine m;
    // The remainders by 2, 3 and 4 mix display, shape and chess mode so that any twelve
    // consecutive seeds cover every combination.
    const bool text = seed % 2 == 0;
    UseDisplay(m, text);
    m.pc.SeedRandom(seed);
    State& s = m.state;
    SelectSquare(s, 0);
    Square& q = s.square();
    q.kind = seed % 3 == 0 ? '1' : '2';
    q.chess = seed % 4 < 2 ? '0' : '1';
    SetYardWidth(s, q.yardWidth - static_cast<int>(seed % 7));
    SetYardHeight(s, q.yardHeight - static_cast<int>(seed % 5));
    if (q.kind == '1') {
      // The remainder plus one stays within 1 to the yard's size, so the setters have to accept
      // it; a rejected size would leave a different shape under test.
      ASSERT_TRUE(SetWidth(s, 1 + static_cast<int>(seed * 7 % q.yardWidth)));
      ASSERT_TRUE(SetHeight(s, 1 + static_cast<int>(seed * 3 % q.yardHeight)));
    } else {
      const int most = std::min(q.yardWidth, q.yardHeight);
      ASSERT_TRUE(SetWidth(s, 1 + static_cast<int>(seed * 5 % most)));
      // The slant may use only what the width leaves of the smaller yard side. With room 3 the
      // remainder by 7 is 0 to 6, which shifts to -3 to 3.
      const int room = most - q.width;
      ASSERT_TRUE(
          SetHeight(s, room == 0 ? 0 : static_cast<int>(seed * 11 % (2 * room + 1)) - room));
    }
    s.scene.visibleSquares = 1;
    ComputeShapeGeometry(s);
    PlaceSquares(s);
    for (int step = 0; step < 3000; ++step) {
      StepSquare(s);
      q.movedDown = q.movedUp = q.movedLeft = q.movedRight = 0;
      // Runs after every step so that a finished leg is followed by a new one, and the 3000 steps
      // cover many destinations.
      CheckArrival(s);
      if (q.kind == '1') {
        ASSERT_GE(q.left, 1);
        ASSERT_LE(q.right, q.yardWidth);
        ASSERT_GE(q.top, 1);
        ASSERT_LE(q.bottom, q.yardHeight);
      } else {
        // For a diamond, left is the column of the top vertex, so the leftmost cell is found by
        // taking off half the width and slantPos, the reverse of what RandomDiamondX adds.
        ASSERT_GE(q.left - (q.width >> 1) - q.slantPos, 1) << "seed " << seed;
        ASSERT_LE(q.left + q.reachRight, q.yardWidth) << "seed " << seed;
        ASSERT_GE(q.top, 1);
        ASSERT_LE(q.top + q.span - 1, q.yardHeight) << "seed " << seed;
      }
    }
  }
}

}  // namespace
}  // namespace zentrova
