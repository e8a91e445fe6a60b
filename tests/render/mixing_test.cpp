/*
 * Checks how squares lying on one another share a single colour number, and how that colour
 * travels through the plot queue to the screen. The table and set tests pin the lookup from an old
 * colour and a square to a new colour. The PlotMirrored tests read the queued addresses directly,
 * while the cover tests flush the queue and read the cells back. Columns and rows count from 1,
 * queue addresses from 0. Since plotCount adds up over calls, the queue has to be emptied between
 * measurements on the same machine.
 */
#include "render/mixing.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "render/plot_queue.h"
#include "render/unchecked_plotter.h"
#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::Surface;
using testing::UseDisplay;

// One row for each square, indexed by the old colour. Colours 0 to 15 number the subsets of
// squares 1 to 4, smaller sets first: 5 is {1,2}, 8 is {2,3}, 11 is {1,2,3}. So square 1 over
// colour 8 gives 11, and a square already in the set leaves the colour alone, as 5 does in the
// first row.
constexpr uint8_t kTextCover[4][16] = {
    {1, 1, 5, 6, 7, 5, 6, 7, 11, 12, 13, 11, 12, 13, 15, 15},
    {2, 5, 2, 8, 9, 5, 11, 12, 8, 9, 14, 11, 12, 15, 14, 15},
    {3, 6, 8, 3, 10, 11, 6, 13, 8, 14, 10, 11, 15, 13, 14, 15},
    {4, 7, 9, 10, 4, 12, 13, 7, 14, 9, 10, 15, 12, 13, 14, 15},
};
// A 0 here has two causes: the last square was taken away (square 1 from colour 1), or the square
// was not in the set at all (square 1 from colour 2). Otherwise the rest of the set remains:
// square 1 from 11, {1,2,3}, leaves 8, {2,3}.
constexpr uint8_t kTextUncover[4][16] = {
    {0, 0, 0, 0, 0, 2, 3, 4, 0, 0, 0, 8, 9, 10, 0, 14},
    {0, 0, 0, 0, 0, 1, 0, 0, 3, 4, 0, 6, 7, 0, 10, 13},
    {0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 4, 5, 0, 7, 9, 12},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 3, 0, 5, 6, 8, 11},
};

TEST(MixingTables, TextTables) {
  MixingTables mix;
  BuildMixingTables(mix);
  for (int square = 0; square < 4; ++square) {
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(mix.textCover[square * 16 + c], kTextCover[square][c]) << square + 1 << " " << c;
      EXPECT_EQ(mix.textUncover[square * 16 + c], kTextUncover[square][c])
          << square + 1 << " " << c;
    }
  }
}

// Unlike text, mode 13h keeps the two outcomes of uncovering apart: taking the last square away
// gives the background 128, while uncovering a square that is not in the set gives 0. Covering
// treats 0, 128 and 129 alike as an empty cell.
TEST(MixingTables, GraphicsEntries) {
  struct Case {
    bool cover;
    int square, old, result;
  } cases[] = {
      {true, 1, 0, 1},    {true, 1, 2, 8},      {true, 1, 14, 29},   {true, 1, 128, 1},
      {true, 1, 129, 1},  {true, 1, 127, 127},  {false, 1, 1, 128},  {false, 1, 8, 2},
      {false, 1, 29, 14}, {false, 1, 127, 126}, {false, 1, 2, 0},    {false, 1, 128, 0},
      {false, 1, 129, 0}, {false, 1, 0, 0},     {true, 7, 6, 28},    {false, 7, 7, 128},
      {true, 2, 1, 8},    {false, 2, 8, 1},     {true, 1, 126, 127}, {false, 1, 64, 44},
  };
  Machine m;
  const MixingTables& mix = m.state.mix;  // the State builds them
  for (const Case& c : cases) {
    // Each square owns 130 entries, for the old colours 0 to 129. Square 7 over colour 6 reads
    // entry 6 * 130 + 6 = 786, which holds 28, the set {6,7}.
    const int at = (c.square - 1) * 130 + c.old;
    EXPECT_EQ((c.cover ? mix.graphicsCover : mix.graphicsUncover)[at], c.result)
        << (c.cover ? "cover " : "uncover ") << c.square << " " << c.old;
  }
}

TEST(ColourSets, NumberingBySizeThenLexicographically) {
  // Members count from 1 but bits from 0, so {1,2,4} becomes 0b1011.
  auto set = [](std::initializer_list<int> members) {
    unsigned bits = 0;
    for (int k : members) bits |= 1u << (k - 1);
    return bits;
  };
  struct Case {
    std::initializer_list<int> members;
    int colour;
  } cases[] = {{{1}, 1},
               {{7}, 7},
               {{1, 2}, 8},
               {{1, 7}, 13},
               {{2, 3}, 14},
               {{6, 7}, 28},
               {{1, 2, 3}, 29},
               {{5, 6, 7}, 63},
               {{1, 2, 3, 4}, 64},
               {{4, 5, 6, 7}, 98},
               {{2, 3, 4, 5, 6, 7}, 126},
               {{1, 2, 3, 4, 5, 6, 7}, 127},
               {{}, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsColorOfSet(set(c.members)), c.colour);
    EXPECT_EQ(GraphicsSetOfColor(static_cast<uint8_t>(c.colour)), set(c.members));
  }
  // Every colour 1..127 stands for one set, sizes in blocks of 7, 21, 35, 35, 21, 7, 1.
  int previousSize = 1;
  // Getting the same number back proves that no two colours share a set. The size check only shows
  // that a larger set never has a smaller number; the order within one size rests on the cases
  // above.
  for (int c = 1; c <= 127; ++c) {
    const unsigned members = GraphicsSetOfColor(static_cast<uint8_t>(c));
    EXPECT_EQ(GraphicsColorOfSet(members), c);
    EXPECT_GE(std::popcount(members), previousSize);
    previousSize = std::popcount(members);
  }
  // Several colours read as the empty set, but the way back gives only 128, so 0 and 129 do not
  // survive a round trip. In text the empty set is 0.
  for (int c : {0, 128, 129, 130, 255}) EXPECT_EQ(GraphicsSetOfColor(static_cast<uint8_t>(c)), 0u);
  EXPECT_EQ(TextColorOfSet(0), 0);
  EXPECT_EQ(TextColorOfSet(set({2, 3})), 8);
  EXPECT_EQ(TextColorOfSet(set({1, 2, 4})), 12);
  EXPECT_EQ(TextSetOfColor(14), set({2, 3, 4}));
  EXPECT_EQ(TextSetOfColor(16), 0u);
}

// The columns of the queued copies of one courtyard cell (rows are all 1 here).
std::vector<int> CopyColumns(Machine& m, int mirrorsX, int x) {
  State& s = m.state;
  s.scene.mirrorsX = static_cast<int16_t>(mirrorsX);
  s.scene.mirrorsY = 1;
  // Has to follow the change of the mirror counts, because the copies are placed by the steps
  // derived from them.
  ComputeMirrorCells(s);
  SelectSquare(s, 0);
  PlotMirrored(s, x, 1, 0, 0, 5);
  std::vector<int> columns;
  for (int i = 0; i < s.scene.plotCount; ++i) columns.push_back(s.queue.addresses[i] % 320 + 1);
  // Drops the entries without drawing them, so that the next call on the same machine counts only
  // its own copies.
  s.scene.plotCount = 0;
  return columns;
}

TEST(PlotMirrored, CopiesReflectWithinPairsAndRepeatByTranslation) {
  Machine m;
  UseDisplay(m, false);
  EXPECT_EQ(CopyColumns(m, 1, 10), (std::vector<int>{10}));
  EXPECT_EQ(CopyColumns(m, 2, 10), (std::vector<int>{10, 311}));
  // Four copies make two pairs, each 160 columns wide. Within a pair, column 10 reflects to 161 -
  // 10 = 151; the second pair is the first moved by 160, giving 170 and 311.
  EXPECT_EQ(CopyColumns(m, 4, 10), (std::vector<int>{10, 151, 170, 311}));
  // Here a pair is 106 wide, so 53 and its reflection 107 - 53 = 54 touch at the middle of the
  // pair.
  EXPECT_EQ(CopyColumns(m, 6, 53), (std::vector<int>{53, 54, 159, 160, 265, 266}));

  // Order (1,1), (1,2) .. (2,1) ..; rows with stepY 100 for mirrorsY 4.
  State& s = m.state;
  s.scene.mirrorsX = 2;
  s.scene.mirrorsY = 4;
  ComputeMirrorCells(s);
  PlotMirrored(s, 3, 2, 10, 20, 9);  // (13, 22)
  const int expected[][2] = {{13, 22},  {13, 79},  {13, 122},  {13, 179},
                             {308, 22}, {308, 79}, {308, 122}, {308, 179}};
  ASSERT_EQ(s.scene.plotCount, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.queue.addresses[i], CellOffset(s, expected[i][0], expected[i][1])) << i;
    EXPECT_EQ(s.queue.values[i], 9);
  }
}

TEST(PlotMirrored, CopiesOffTheSurfaceAreDropped) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  SelectSquare(s, 0);
  // Column 321 of row 5 would have the offset 4 * 320 + 320 = 1600, the first cell of row 6. An
  // offset check alone would let it through, so the column itself must be tested.
  PlotMirrored(s, 321, 5, 0, 0, 5);  // would wrap into the next row
  PlotMirrored(s, 0, 5, 0, 0, 5);
  PlotMirrored(s, 5, 201, 0, 0, 5);
  PlotMirrored(s, 5, 3, -10, 0, 5);
  EXPECT_EQ(s.scene.plotCount, 0);
  // An odd count the setters refuse: the third column of copies falls off the screen.
  s.scene.mirrorsX = 3;
  // stepX is the width of a pair: 60 reflects to 107 - 60 = 47 and repeats at 60 + 106 = 166. All
  // three columns lie within 1 to 320 and are kept.
  s.squares[0].stepX = 106;
  PlotMirrored(s, 60, 5, 0, 0, 5);  // columns 60, 47, 166
  EXPECT_EQ(s.scene.plotCount, 3);
  s.scene.plotCount = 0;
  PlotMirrored(s, 250, 5, 0, 0, 5);  // columns 250, -143, 356
  ASSERT_EQ(s.scene.plotCount, 1);
  EXPECT_EQ(s.queue.addresses[0], CellOffset(s, 250, 5));
}

// Cover and uncover sequences on one cell; 1x1 mirrors, origin (10, 4).
uint8_t Apply(Machine& m, const char* steps) {
  State& s = m.state;
  // Each step is two characters, a sign and a square digit. The origin (10, 4) plus the plotted
  // (5, 6) makes (15, 10), the cell that the caller prepares and that is read at the end.
  for (const char* p = steps; *p; p += 2) {
    SelectSquare(s, p[1] - '1');
    s.square().originX = 10;
    s.square().originY = 4;
    if (*p == '+') {
      PlotCover(s, 5, 6);
    } else {
      PlotUncover(s, 5, 6);
    }
    EXPECT_EQ(s.scene.plotCount, 1);  // one entry a call with a single mirror cell
    // Covering mixes with what the screen shows, so each step must be drawn before the next.
    // "+1+2" on 128 goes to 1 and then to 8; left in the queue, the first step would be missed by
    // the second.
    FlushPlotQueue(s);
  }
  return ReadCell(s, CellOffset(s, 15, 10));
}

// Old colours beyond the tables, from 130 in mode 13h and from 16 in text, must count as holding
// no square. Used as an index, 130 for square 2 would reach entry 260, which belongs to square 3.
TEST(PlotCover, MixesTheOldColourOfTheFirstCopy) {
  struct Case {
    bool text;
    uint8_t start;
    const char* steps;
    uint8_t result;
  } cases[] = {
      {false, 128, "+1", 1},
      {false, 128, "+1-1", 128},
      {false, 129, "+3", 3},
      {false, 129, "+3-3", 128},
      {false, 128, "+1+2", 8},
      {false, 128, "+1+2-1", 2},
      {false, 128, "+1+2-1-2", 128},
      {false, 5, "-1", 0},
      {false, 0, "+4", 4},
      {false, 200, "+1", 1},
      {false, 200, "-1", 0},
      {false, 130, "+2", 2},
      {true, 0, "+1", 1},
      {true, 0, "+1-1", 0},
      {true, 0, "+1+2+3+4", 15},
      {true, 15, "-2", 13},
      {true, 0x1F, "+2", 2},
      {true, 0x42, "-1", 0},
  };
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, c.text);
    WriteCell(m.state, CellOffset(m.state, 15, 10), c.start);
    EXPECT_EQ(Apply(m, c.steps), c.result) << c.text << " " << int(c.start) << " " << c.steps;
  }
}

TEST(PlotCover, EveryMirrorCopyGetsTheColourOfTheFirst) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  s.scene.mirrorsX = 2;
  s.scene.mirrorsY = 2;
  ComputeMirrorCells(s);
  SelectSquare(s, 1);
  s.square().originX = s.square().originY = 0;
  // The cells differ on purpose: square 2 over colour 1 gives 8, but over 128 it would give 2.
  // Finding 8 at (311, 10) shows that the first copy's mix was reused there.
  WriteCell(s, CellOffset(s, 10, 10), 1);     // square 1 under the first copy only
  WriteCell(s, CellOffset(s, 311, 10), 128);  // the others are not read
  PlotCover(s, 10, 10);
  FlushPlotQueue(s);
  for (auto [x, y] : {std::pair{10, 10}, {10, 191}, {311, 10}, {311, 191}}) {
    EXPECT_EQ(ReadCell(s, CellOffset(s, x, y)), 8) << x << "," << y;
  }
}

// Plot's fast path skips every per-cell check, so it may run only where no check could matter. A
// layout the setters refuse must take the checked path, and both paths must show the same.
TEST(BatchPlotter, PlotSkipsTheChecksOnlyWhereNoCheckCouldMatter) {
  struct Case {
    const char* layout;
    bool text;
    int mirrorsX, mirrorsY, stepX, stepY;
    int originX, originY;
    int colorBase;       // -1: the square's own
    int capacity;        // 0: the mode's
    int left, right, y;  // the line of cells covered
    bool fast;
  } cases[] = {
      {"one copy on the surface", false, 1, 1, 320, 200, 0, 0, -1, 0, 10, 70, 5, true},
      {"4x2 copies on the surface", false, 4, 2, 80, 100, 0, 0, -1, 0, 10, 30, 5, true},
      {"text, 2x1 copies", true, 2, 1, 40, 25, 0, 0, -1, 0, 3, 12, 2, true},
      {"past the right edge", false, 1, 1, 320, 200, 300, 0, -1, 0, 10, 40, 5, false},
      {"above the top", false, 1, 1, 320, 200, 0, -5, -1, 0, 10, 40, 3, false},
      {"a copy past the right edge", false, 3, 1, 250, 200, 0, 0, -1, 0, 40, 80, 5, false},
      {"a copy left of the surface", false, 2, 1, 50, 200, 0, 0, -1, 0, 40, 80, 5, false},
      {"more copies than the fast path holds", false, 9, 8, 35, 25, 0, 0, -1, 0, 2, 10, 2, false},
      {"more cells than the queue has room", false, 1, 1, 320, 200, 0, 0, -1, 50, 10, 70, 5, false},
      {"a square the tables do not know", false, 1, 1, 320, 200, 0, 0, 2000, 0, 10, 70, 5, false},
      {"text, a square past the text tables", true, 1, 1, 80, 25, 0, 0, 60, 0, 3, 12, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // Both machines get the same layout from here, so a difference in the final picture can come
    // only from the path taken. The steps are written directly into the square, which allows
    // layouts that the mirror counts would not produce.
    auto setUp = [&c](Machine& m) {
      UseDisplay(m, c.text);
      State& s = m.state;
      s.scene.mirrorsX = static_cast<int16_t>(c.mirrorsX);
      s.scene.mirrorsY = static_cast<int16_t>(c.mirrorsY);
      if (c.capacity > 0) s.scene.plotCapacity = static_cast<int16_t>(c.capacity);
      SelectSquare(s, 0);
      Square& q = s.square();
      q.stepX = static_cast<int16_t>(c.stepX);
      q.stepY = static_cast<int16_t>(c.stepY);
      q.originX = static_cast<int16_t>(c.originX);
      q.originY = static_cast<int16_t>(c.originY);
      if (c.colorBase >= 0) q.colorBase = static_cast<int16_t>(c.colorBase);
      ClearScreen(s);
      FlushPlotQueue(s);
    };
    // Both ends count, so 10 to 70 is 61 cells, more than the capacity of 50 in the queue case.
    const int n = c.right - c.left + 1;
    const BatchPlotter::Line line{c.left, c.y, 1, 0};

    Machine m;
    setUp(m);
    bool fast = false;
    {
      BatchPlotter batch(m.state);
      // The rectangle handed to Plot must enclose the whole line, since it describes the cells the
      // callback will touch. The callback takes auto& because it has to compile for either plotter
      // Plot may pass it.
      batch.Plot({c.left, c.y, c.right, c.y}, n, [&](auto& plot) { plot.CoverLine(n, line); });
      fast = batch.AllOnSurface();
    }
    EXPECT_EQ(fast, c.fast);
    EXPECT_LE(m.state.scene.plotCount, QueueLimit(m.state));
    FlushPlotQueue(m.state);

    Machine checked;
    setUp(checked);
    {
      BatchPlotter batch(checked.state);
      // Calling CoverLine on the batch itself, without Plot, gives the checked result to compare
      // with. Where cells are dropped, as past the right edge, both pictures must lack the same
      // ones.
      batch.CoverLine(n, line);
    }
    FlushPlotQueue(checked.state);
    EXPECT_TRUE(Surface(m) == Surface(checked));
  }
}

}  // namespace
}  // namespace zentrova
