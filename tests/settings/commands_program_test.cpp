// The parameter commands as a user sees them: whole runs on the headless host, read from the
// screens and the state the run leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/mixing.h"
#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::ProgramRun;
using testing::RunProgram;

// The set of squares over cell (x, y), both from 0.
unsigned Members(const pc::Frame& f, int x, int y) {
  // Cells are stored row by row. A text cell takes two bytes, the character and then its
  // attribute, so the + 1 picks the attribute, whose colour tells the squares. With 80 columns,
  // cell (3, 1) is number 83 and its attribute is byte 167.
  const int cell = y * f.width + x;
  return f.graphics ? GraphicsSetOfColor(f.pixels[cell]) : TextSetOfColor(f.text[2 * cell + 1]);
}

// Every square shown somewhere on the screen, bit k - 1 for square k.
unsigned SquaresShown(const pc::Frame& f) {
  // The union over the whole screen: a square covered by others in some cells still counts if a
  // single cell carries its bit.
  unsigned shown = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) shown |= Members(f, x, y);
  }
  return shown;
}

// The cells of square k (from 1) and the box around them.
struct Cover {
  // The start values lie outside the screen on the wrong side, so the first cell found sets all
  // four edges. A square that is not shown leaves cells at 0 and right below left.
  int cells = 0, left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
// The edges count from 0, while k counts from 1 like the digit the user types.
Cover CoverOf(const pc::Frame& f, int k) {
  Cover c;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      // Testing the one bit keeps cells where square k overlaps others, so the count is the full
      // area of the shape on the screen.
      if (!((Members(f, x, y) >> (k - 1)) & 1)) continue;
      ++c.cells;
      c.left = std::min(c.left, x), c.right = std::max(c.right, x);
      c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
    }
  }
  return c;
}

// Whether the screen repeats its first mirror cell as n cells across (down) do: copy i of a
// column (row) p lies at (i div 2) * step + p for odd i and + 1 - p for even i.
bool MirroredAs(const pc::Frame& f, int n, bool across) {
  const int size = across ? f.width : f.height;
  // One cell and its mirror image make a period of step columns or rows. The division rounds down:
  // 64 cells on 200 rows are 3 rows each, and the last 8 rows are not compared.
  const int cell = size / n, step = 2 * cell;
  for (int p = 1; p <= cell; ++p) {
    for (int i = 2; i <= n; ++i) {
      // Positions count from 1, hence the - 1 when reading. For n = 4 across 320 columns, cell is
      // 80 and step 160: copy 2 of column 1 is column 160, copy 3 is 161 and copy 4 is 320.
      const int copy = (i >> 1) * step + ((i & 1) ? p : 1 - p);
      for (int q = 0; q < (across ? f.height : f.width); ++q) {
        const unsigned a = across ? Members(f, p - 1, q) : Members(f, q, p - 1);
        const unsigned b = across ? Members(f, copy - 1, q) : Members(f, q, copy - 1);
        if (a != b) return false;
      }
    }
  }
  return true;
}

// The mirror count the screen's symmetry shows.
int MirrorsShown(const pc::Frame& f, bool across) {
  // The search must go downwards, since a screen with 4 mirror cells is also symmetric as 2. Only
  // even counts are tried, and a screen of one uniform set would give 64.
  for (int n = 64; n >= 2; n -= 2) {
    if (MirroredAs(f, n, across)) return n;
  }
  return 1;
}

// Each case is a complete run driven by a key script. A snap:name in the script keeps the screen
// of that moment under the name, and the check compares those frames with the state left at the
// end.
TEST(ParameterCommands, AsAUserSeesThem) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keys;
    std::function<void(ProgramRun&)> check;
  };
  const Case cases[] = {
      {"Alt+A 1 Left Enter Esc",
       {},
       "space snap:a x alt+a 1 left enter esc snap:b esc",
       [](ProgramRun& run) {
         // Typed digits count from 1 and the array from 0, so key 1 is squares[0]. One Left takes
         // one column off 320.
         const State& s = run.state();
         EXPECT_EQ(s.squares[0].yardWidth, 319);
         EXPECT_EQ(s.squares[0].yardHeight, 200);
         for (int i = 1; i < 7; ++i) EXPECT_EQ(s.squares[i].yardWidth, 320) << i;
         EXPECT_FALSE(run.snaps.at("a") == run.snaps.at("b")) << "the scene starts afresh";
       }},
      {"Alt+A A: each square's own courtyard, which can only shrink",
       {},
       "alt+a a up down down enter 3 left esc esc snap:b esc",
       [](ProgramRun& run) {
         for (int i = 0; i < 7; ++i) {
           // Up at the full 200 rows changes nothing, then two Downs give 198. Had Up been
           // counted, the result would be 199.
           EXPECT_EQ(run.state().squares[i].yardHeight, 198) << i;
           EXPECT_EQ(run.state().squares[i].yardWidth, i == 2 ? 319 : 320) << i;
         }
       }},
      {"At the arrow level a square digit is ignored",
       {},
       "alt+a 1 left 2 left enter esc snap:b esc",
       [](ProgramRun& run) {
         // Both Lefts go to square 1, 320 - 2 = 318, because the 2 typed between them does not
         // switch squares.
         EXPECT_EQ(run.state().squares[0].yardWidth, 318);
         EXPECT_EQ(run.state().squares[1].yardWidth, 320);
       }},
      {"Alt+E moves a courtyard",
       {},
       "alt+e 2 right right right up enter esc snap:b esc",
       [](ProgramRun& run) {
         const Square& q = run.state().squares[1];
         EXPECT_EQ(q.yardLeft, 3);
         // Moving to offset 1, 2 and then 3 costs that many columns each time, which leaves 314.
         EXPECT_EQ(q.yardWidth, 320 - 1 - 2 - 3);
         EXPECT_EQ(q.yardTop, 1);
         EXPECT_EQ(q.yardHeight, 199);
         const Cover c = CoverOf(run.snaps.at("b"), 2);
         EXPECT_GE(c.left, 2);  // columns 3 .. 316 (from 1)
         EXPECT_LE(c.right, 315);
         EXPECT_LE(c.bottom, 198);
         // The diamond is 61 wide: rows of 1, 3, ... 61 cells make 31 * 31, and 59 down to 1 make
         // 30 * 30. The full 1861 shows that the smaller courtyard clips nothing.
         EXPECT_EQ(c.cells, 31 * 31 + 30 * 30);
       }},
      {"Alt+A and Alt+E never leave a square reaching out of its courtyard",
       {"t11", "x1315", "y110"},
       "alt+a 1 left left left left left left enter esc alt+e 1 right "
       "enter esc snap:b esc",
       [](ProgramRun& run) {
         const Square& q = run.state().squares[0];
         // Six Lefts from 320 would reach 314, so the sixth must be refused.
         EXPECT_EQ(q.yardWidth, 315);  // 314 would cut off the rectangle's last column
         EXPECT_EQ(q.yardLeft, 0);     // placed at 1, the courtyard would be 314 wide
         const Cover c = CoverOf(run.snaps.at("b"), 1);
         EXPECT_EQ(c.cells, 315 * 10);
         EXPECT_EQ(c.left, 2);  // centred: (320 - 315) / 2 columns to its left
       }},
      {"Alt+R with three visible squares: 4 is ignored, A changes all seven",
       {},
       "alt+n 3 alt+r 4 left a right enter esc snap:b esc",
       [](ProgramRun& run) {
         // The width starts at 61. Had the 4 been accepted, its Left would leave square 4 at 61
         // after the common Right. The hidden squares change too, though only three are drawn.
         for (int i = 0; i < 7; ++i) EXPECT_EQ(run.state().squares[i].width, 62) << i;
         EXPECT_EQ(SquaresShown(run.snaps.at("b")), 0b111u);
       }},
      {"Alt+R on a rectangle: width and height",
       {"t21", "x230", "y220"},
       "alt+r 2 left left up enter esc snap:b esc",
       [](ProgramRun& run) {
         const Square& q = run.state().squares[1];
         EXPECT_EQ(q.width, 28);
         EXPECT_EQ(q.height, 21);
         EXPECT_EQ(CoverOf(run.snaps.at("b"), 2).cells, 28 * 21);
       }},
      {"Alt+Z Right Right Left Left Left",
       {},
       "alt+z snap:m0 right snap:m1 right snap:m2 left snap:m3 left snap:m4 left snap:m5 enter "
       "esc",
       [](ProgramRun& run) {
         // Right doubles the count and Left halves it, stopping at 1, so the last Left repeats the
         // value. The first frame is taken before an arrow is pressed.
         const int shown[] = {1, 2, 4, 2, 1, 1};
         for (int i = 0; i < 6; ++i) {
           const pc::Frame& f = run.snaps.at("m" + std::to_string(i));
           EXPECT_EQ(MirrorsShown(f, true), shown[i]) << i;
           EXPECT_EQ(MirrorsShown(f, false), 1) << i;
         }
         EXPECT_FALSE(run.snaps.at("m4") == run.snaps.at("m5")) << "redrawn though unchanged";
         EXPECT_EQ(run.state().scene.mirrorsX, 1);
       }},
      {"Alt+Z Up that breaks the limits is undone",
       {},
       "alt+z up snap:u1 up snap:u2 enter esc",
       [](ProgramRun& run) {
         EXPECT_EQ(MirrorsShown(run.snaps.at("u1"), false), 2);
         // Two cells need 61 x 2 = 122 rows and fit, so the second Up falls back to 2.
         EXPECT_EQ(MirrorsShown(run.snaps.at("u2"), false), 2);  // 61 x 4 rows > 200
         EXPECT_FALSE(run.snaps.at("u1") == run.snaps.at("u2"));
         EXPECT_EQ(run.state().scene.mirrorsY, 2);
       }},
      {"Alt+N 5 in mode 13h",
       {},
       "alt+n 5 snap:b esc",
       [](ProgramRun& run) {
         EXPECT_EQ(SquaresShown(run.snaps.at("b")), 0b11111u);
         EXPECT_EQ(run.state().scene.visibleSquares, 5);
       }},
      {"Alt+N 5 in a text mode",
       {"vsD"},
       "space snap:a x alt+n 5 snap:b alt+n 2 snap:c esc",
       [](ProgramRun& run) {
         EXPECT_TRUE(run.snaps.at("a") == run.snaps.at("b")) << "ignored, nothing redrawn";
         EXPECT_EQ(SquaresShown(run.snaps.at("b")), 0b1111u);
         EXPECT_EQ(SquaresShown(run.snaps.at("c")), 0b11u);
       }},
      {"Alt+J B with no diamond",
       {"t11", "t21", "t31", "t41", "t51", "t61", "t71"},
       "space snap:a x alt+j b snap:b esc",
       [](ProgramRun& run) {
         for (const Square& q : run.state().squares) EXPECT_EQ(q.kind, '1');
         EXPECT_FALSE(run.snaps.at("a") == run.snaps.at("b")) << "redrawn all the same";
       }},
      {"Alt+J on a 30 x 20 rectangle",
       {"t11", "x130", "y120"},
       "alt+j 1 snap:b esc",
       [](ProgramRun& run) {
         const Square& q = run.state().squares[0];
         EXPECT_EQ(q.kind, '2');
         // An even diamond has rows of 2, 4, ... 20 cells and the same back again, 220 cells on 20
         // rows.
         EXPECT_EQ(q.width, 20);
         EXPECT_EQ(q.slant, 0);
         const Cover c = CoverOf(run.snaps.at("b"), 1);
         EXPECT_EQ(c.cells, 2 * (2 + 4 + 6 + 8 + 10 + 12 + 14 + 16 + 18 + 20));
         EXPECT_EQ(c.right - c.left + 1, 20);
         EXPECT_EQ(c.bottom - c.top + 1, 20);
       }},
      {"Alt+J on a diamond of width 20 and slant -5",
       {"x220", "y2-5"},
       "alt+j 2 snap:b esc",
       [](ProgramRun& run) {
         const Square& q = run.state().squares[1];
         EXPECT_EQ(q.kind, '1');
         // The slant counts by its size, not its sign: 20 + 5 = 25 for both sides.
         EXPECT_EQ(q.width, 25);
         EXPECT_EQ(q.height, 25);
         EXPECT_EQ(CoverOf(run.snaps.at("b"), 2).cells, 25 * 25);
         EXPECT_EQ(run.state().squares[0].kind, '2');
       }},
      // 32 x 20 mirror cells of 10 x 10: a diamond of width 5 and slant 5 fits, its 10 x 10
      // rectangle would queue 2 x 10 x 640 cells a step, past the capacity of 10000.
      {"Alt+J A with many mirrors refuses the one rectangle too large",
       {"xm32", "ym20", "x15", "y15"},
       "alt+j a snap:b esc",
       [](ProgramRun& run) {
         const State& s = run.state();
         // The refusal is per square: the first keeps its kind, width and slant while the other
         // six are converted.
         EXPECT_EQ(s.squares[0].kind, '2');
         EXPECT_EQ(s.squares[0].width, 5);
         EXPECT_EQ(s.squares[0].slant, 5);
         for (int i = 1; i < 7; ++i) {
           EXPECT_EQ(s.squares[i].kind, '1') << i;
           EXPECT_EQ(s.squares[i].height, s.squares[i].width) << i;
         }
         EXPECT_FALSE(LayoutExceedsLimits(s));
         EXPECT_EQ(MirrorsShown(run.snaps.at("b"), true), 32);
         EXPECT_EQ(MirrorsShown(run.snaps.at("b"), false), 20);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto args = c.args;
    // The cases share one seed, and the key script is added to a copy because the table is const.
    args.insert(args.end(), {"--seed", "11", "--keys", c.keys});
    auto run = RunProgram(args);
    // A failed ASSERT leaves the whole test, so later cases do not run, while a failed EXPECT
    // inside a check lets them go on.
    ASSERT_EQ(run->status, 0);
    ASSERT_EQ(run->state().scene.running, 0);
    c.check(*run);
  }
}

}  // namespace
}  // namespace zentrova
