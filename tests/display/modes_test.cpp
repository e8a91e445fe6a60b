/*
 * Checks how a letter becomes a working display: it names a video mode, the mode is set on the
 * simulated adapter, the limits for squares and plots follow, mirror counts and squares are fitted
 * to the new screen, and the palette is converted and uploaded. The early tests call single steps
 * on a plain Machine. The later ones start from Shown, which already has a scene set up in mode
 * 13h, and run the whole change through SwitchDisplayMode. Results are read from both the state
 * and the adapter, which have to agree.
 */
#include "display/modes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "display/palette.h"
#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;

Palette Dac(pc::Pc& pc) {
  Palette dac{};
  pc.ReadDac(dac.data());
  return dac;
}

// D and Q both name mode 3; the row count that tells them apart is set later, by SetUpDisplay. A
// letter that names no mode keeps the current one, and so does a small g.
TEST(VideoModeForLetter, LettersNameModes) {
  struct Case {
    char letter;
    int current, mode;
  };
  for (const Case& c : {Case{'G', 3, 0x13}, Case{'D', 0x13, 3}, Case{'Q', 1, 3}, Case{'S', 3, 1},
                        Case{'U', 0x12, 0x12}, Case{'X', 7, 7}, Case{'g', 3, 3}}) {
    EXPECT_EQ(VideoModeForLetter(c.letter, c.current), c.mode) << c.letter;
  }
}

// The visible count is cut to the limit but not raised to it: 7 becomes 4 in mode 3, 3 stays 3,
// and 4 stays 4 when mode 13h allows 7. The bases checked here are the square's index times 16 in
// text modes and times 130 in mode 13h.
TEST(ApplyModeLimits, FollowTheModeInForce) {
  struct Case {
    int videoMode;
    uint8_t visibleBefore;
    uint8_t maxSquares, visible;
    int16_t capacity, base2, base4;
  };
  for (const Case& c : {Case{3, 7, 4, 4, 5000, 16, 48}, Case{1, 3, 4, 3, 5000, 16, 48},
                        Case{0x13, 4, 7, 4, 10000, 130, 390}}) {
    Machine m;
    State& s = m.state;
    s.scene.videoMode = static_cast<int16_t>(c.videoMode);
    s.scene.visibleSquares = c.visibleBefore;
    ApplyModeLimits(s);
    EXPECT_EQ(s.scene.maxSquares, c.maxSquares);
    EXPECT_EQ(s.scene.visibleSquares, c.visible);
    EXPECT_EQ(s.scene.plotCapacity, c.capacity);
    EXPECT_EQ(s.squares[1].colorBase, c.base2);
    EXPECT_EQ(s.squares[3].colorBase, c.base4);
    EXPECT_EQ(s.squares[4].colorBase, 520) << "squares 5..7 keep their blocks";
  }
}

TEST(SetUpDisplay, SetsTheModeAndSizeOnABlackDac) {
  struct Case {
    char letter;
    int videoMode;
    int adapterMode, width, height, videoModeAfter;
  };
  for (const Case& c : {Case{'G', 0x13, 0x13, 320, 200, 0x13}, Case{'D', 3, 3, 80, 25, 3},
                        Case{'Q', 3, 3, 80, 50, 3}, Case{'S', 1, 1, 40, 25, 1},
                        Case{'U', 0x13, 0x13, 320, 200, 0x13}, Case{'U', 7, 7, 80, 25, 7},
                        Case{'U', 0x12, 1, 40, 25, 1}}) {  // graphics modes but 13h fall back to 1
    SCOPED_TRACE(::testing::Message() << c.letter << " " << c.videoMode);
    Machine m;
    State& s = m.state;
    s.scene.modeLetter = c.letter;
    s.scene.videoMode = static_cast<int16_t>(c.videoMode);
    s.attributeTable.fill(9);
    SetUpDisplay(s);
    EXPECT_EQ(m.pc.GetVideoMode(), c.adapterMode);
    EXPECT_EQ(s.scene.videoMode, c.videoModeAfter);
    EXPECT_EQ(s.scene.screenWidth, c.width);
    EXPECT_EQ(s.scene.screenHeight, c.height);
    if (c.adapterMode != 0x13) {
      EXPECT_EQ(m.pc.Rows(), c.height);
    }
    EXPECT_EQ(Dac(m.pc), Palette{});
    EXPECT_FALSE(m.pc.CursorVisible());
    for (int i = 0; i < 17; ++i) EXPECT_EQ(s.attributeTable[i], i);
  }
}

// Both letters stand for mode 3, so comparing mode numbers would miss the change; the 25 rows have
// to be set anew.
TEST(SetUpDisplay, EightyByTwentyFiveAfterEightyByFifty) {
  Machine m;
  State& s = m.state;
  s.scene.videoMode = 3;
  s.scene.modeLetter = 'Q';
  SetUpDisplay(s);
  EXPECT_EQ(m.pc.Rows(), 50);
  s.scene.modeLetter = 'D';
  SetUpDisplay(s);
  EXPECT_EQ(m.pc.Rows(), 25);
  EXPECT_EQ(s.scene.screenHeight, 25);
}

// A machine showing the first scene of mode 13h with the initial palette.
struct Shown : Machine {
  // SetUpDisplay comes first because it sets the screen size and leaves the DAC black;
  // UploadPalette comes last to bring the colours up.
  Shown() {
    State& s = state;
    s.scene.backdrop = 0;
    SetUpDisplay(s);
    ComputeMirrorCells(s);
    ComputeShapeGeometry(s);
    PlaceSquares(s);
    UploadPalette(s);
  }
};

// Every visible cell of the text screen is a full block; the attributes in use.
std::set<int> TextColours(Machine& m) {
  std::set<int> colours;
  const State& s = m.state;
  const uint8_t* cells = m.pc.TextMemory();
  // A cell is a character byte and then an attribute byte. Character 219 fills the cell with the
  // foreground colour, so an attribute of 0 to 15 is the colour seen.
  for (int i = 0; i < s.scene.screenWidth * s.scene.screenHeight; ++i) {
    EXPECT_EQ(cells[2 * i], 219) << "cell " << i;
    colours.insert(cells[2 * i + 1]);
  }
  return colours;
}

TEST(SwitchDisplayMode, TextModesAreFullBlockScreensWithTheirLimits) {
  struct Case {
    char letter;
    int mode, width, height;
  };
  for (const Case& c : {Case{'D', 3, 80, 25}, Case{'Q', 3, 80, 50}, Case{'S', 1, 40, 25}}) {
    SCOPED_TRACE(c.letter);
    Shown m;
    State& s = m.state;
    SwitchDisplayMode(s, c.letter);
    EXPECT_EQ(m.pc.GetVideoMode(), c.mode);
    EXPECT_EQ(m.pc.Columns(), c.width);
    EXPECT_EQ(m.pc.Rows(), c.height);
    EXPECT_EQ(s.scene.screenWidth, c.width);
    EXPECT_EQ(s.scene.screenHeight, c.height);
    EXPECT_EQ(s.scene.maxSquares, 4);
    EXPECT_EQ(s.scene.visibleSquares, 4);
    EXPECT_EQ(s.scene.plotCapacity, 5000);
    EXPECT_EQ(s.squares[1].colorBase, 16);
    for (const Square& q : s.squares) {
      EXPECT_EQ(q.width, 15);
      EXPECT_EQ(q.slant, 0);
    }
    const std::set<int> colours = TextColours(m);
    EXPECT_LE(*colours.rbegin(), 15);
    EXPECT_GT(colours.size(), 1u) << "squares are drawn";
    EXPECT_EQ(Dac(m.pc), s.palette) << "the closing upload";
    uint8_t attributes[17];
    m.pc.GetPaletteRegisters(attributes);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(attributes[i], i);
  }
}

// Trace of a shared entry: the way to text copies 8 to 5, the way back copies 5 to 8. Entry 8 is
// whole again, but the old colour of 5 is lost and 5 keeps that of 8. The other pairs in moved
// work the same way.
TEST(SwitchDisplayMode, BackToGraphicsKeepsFourSquaresAndTheColoursButTheShared) {
  Shown m;
  State& s = m.state;
  const Palette before = s.palette;
  SwitchDisplayMode(s, 'D');
  SwitchDisplayMode(s, 'Q');  // text to text converts nothing
  SwitchDisplayMode(s, 'G');
  EXPECT_EQ(m.pc.GetVideoMode(), 0x13);
  EXPECT_EQ(s.scene.screenWidth, 320);
  EXPECT_EQ(s.scene.maxSquares, 7);
  EXPECT_EQ(s.scene.visibleSquares, 4);
  EXPECT_EQ(s.scene.plotCapacity, 10000);
  EXPECT_EQ(s.squares[3].colorBase, 390);
  const std::vector<std::pair<int, int>> moved = {{5, 8},  {11, 29}, {12, 30}, {13, 34},
                                                  {16, 0}, {17, 6},  {18, 7}};
  std::array<int, 256> source{};
  for (int i = 0; i < 256; ++i) source[i] = i;
  for (const auto& [entry, from] : moved) source[entry] = from;
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(s.palette[3 * i + k], before[3 * source[i] + k]) << i;
  }
  EXPECT_EQ(Dac(m.pc), s.palette);
}

TEST(SwitchDisplayMode, TheSameModeAgainResetsButConvertsNothing) {
  for (const char letter : {'G', 'U'}) {
    Shown m;
    State& s = m.state;
    s.squares[0].kind = '1';
    s.squares[0].width = 40;
    s.squares[1].slant = 7;
    const Palette before = s.palette;
    SwitchDisplayMode(s, letter);
    EXPECT_EQ(s.scene.videoMode, 0x13);
    EXPECT_EQ(s.scene.screenWidth, 320);
    EXPECT_EQ(s.palette, before);
    // The reset size follows the kind set above: kind '1' goes to 5 by 5, while the untouched
    // squares in the text mode test come out 15 wide.
    EXPECT_EQ(s.squares[0].width, 5);
    EXPECT_EQ(s.squares[0].height, 5);
    EXPECT_EQ(s.squares[1].slant, 0);
    // ConvertColorSets compares this with videoMode; it must end as the mode in force, or the next
    // switch would convert from the wrong layout.
    EXPECT_EQ(s.scene.previousVideoMode, 0x13);
  }
}

TEST(SwitchDisplayMode, MirrorCountsThatNoLongerFitFallBackToOne) {
  struct Case {
    char letter;
    int16_t x, y;  // in mode 13h, diamonds of width 15 after the switch
    int16_t xAfter, yAfter;
  };
  // x is tested first, while y still has its old count: a y that does not fit takes x along.
  for (const Case& c : {Case{'S', 2, 2, 1, 1},                         // 30 rows of 25
                        Case{'S', 16, 1, 1, 1},                        // 240 columns of 40
                        Case{'D', 4, 1, 4, 1},                         // 60 columns of 80 fit
                        Case{'D', 4, 2, 1, 1}, Case{'Q', 4, 2, 4, 2},  // 30 of 50 rows fit
                        Case{'Q', 8, 2, 1, 2},                         // 120 columns of 80
                        Case{'G', 20, 12, 20, 12}}) {
    SCOPED_TRACE(c.letter);
    Shown m;
    State& s = m.state;
    // With D, 4 and 2, x needs 4 * 15 = 60 of 80 columns, but y needs 30 rows where there are 25,
    // so the first test fails and x drops to 1; y still does not fit and drops too. With G, 20 and
    // 12 need 300 of 320 columns and 180 of 200 rows, so both stay.
    s.scene.mirrorsX = c.x;
    s.scene.mirrorsY = c.y;
    SwitchDisplayMode(s, c.letter);
    EXPECT_EQ(s.scene.mirrorsX, c.xAfter);
    EXPECT_EQ(s.scene.mirrorsY, c.yAfter);
    EXPECT_FALSE(LayoutExceedsLimits(s));
  }
}

TEST(SwitchDisplayMode, PlacementsOfALargerModeStayOnTheScreen) {
  Shown m;
  State& s = m.state;
  // The yard setters take no index and work on the selected square, so it is chosen first. 200 and
  // 150 lie outside the 40 by 25 screen of the switch below.
  SelectSquare(s, 0);
  SetYardLeft(s, 200);
  SetYardTop(s, 150);
  SwitchDisplayMode(s, 'S');
  for (int i = 0; i < s.scene.visibleSquares; ++i) {
    const Square& q = s.squares[i];
    EXPECT_LE(q.originX + q.yardWidth, s.scene.screenWidth) << i;
    EXPECT_LE(q.originY + q.yardHeight, s.scene.screenHeight) << i;
    EXPECT_GE(q.yardWidth, 1);
    EXPECT_GE(q.yardHeight, 1);
  }
  TextColours(m);  // and the screen is whole
}

}  // namespace
}  // namespace zentrova
