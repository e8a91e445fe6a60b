// The help, settings and intro screens as a user sees them: whole runs on the headless host.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "hosts/shared/screenshot.h"
#include "pc/fonts.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::RunProgram;

// The lit pixels of one glyph, as rows of '#' and '.'.
std::vector<std::string> GlyphRows(const uint8_t* glyphs, int height, uint8_t character) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < 8; ++x) row += (glyphs[character * height + y] & (0x80 >> x)) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The glyphs the help pages use look like what they stand for, in both text fonts: an arrow's
// head (the lines more than one pixel wide across it) lies on the side it points to, the small
// square is a solid block, the diamond widens to its middle and narrows again.
TEST(HelpGlyphs, ArrowsPointTheirWayAndTheSquareAndDiamondKeepTheirShape) {
  for (const auto& [glyphs, height] : {std::pair{pc::kFont8x16, 16}, std::pair{pc::kFont8x8, 8}}) {
    SCOPED_TRACE(height);
    auto transpose = [](const std::vector<std::string>& rows) {
      std::vector<std::string> columns(8);
      for (const std::string& row : rows) {
        for (int x = 0; x < 8; ++x) columns[x] += row[x];
      }
      return columns;
    };
    // The mean position of the wide lines, minus the mean position of all lit lines.
    auto headOffset = [](const std::vector<std::string>& lines) {
      double all = 0, head = 0;
      int lit = 0, wide = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        const auto n = std::count(lines[i].begin(), lines[i].end(), '#');
        if (n > 0) all += static_cast<double>(i), ++lit;
        if (n > 1) head += static_cast<double>(i), ++wide;
      }
      return lit && wide ? head / wide - all / lit : 0.0;
    };
    EXPECT_LT(headOffset(GlyphRows(glyphs, height, 24)), 0) << "up";
    EXPECT_GT(headOffset(GlyphRows(glyphs, height, 25)), 0) << "down";
    EXPECT_GT(headOffset(transpose(GlyphRows(glyphs, height, 26))), 0) << "right";
    EXPECT_LT(headOffset(transpose(GlyphRows(glyphs, height, 27))), 0) << "left";

    std::vector<std::string> square;
    for (const std::string& row : GlyphRows(glyphs, height, 254)) {
      if (row.find('#') != std::string::npos) square.push_back(row);
    }
    ASSERT_GE(square.size(), 3u);
    for (const std::string& row : square) EXPECT_EQ(row, square[0]);
    EXPECT_NE(square[0].find("###"), std::string::npos);

    std::vector<long> widths;
    for (const std::string& row : GlyphRows(glyphs, height, 4)) {
      if (const auto n = std::count(row.begin(), row.end(), '#')) widths.push_back(n);
    }
    ASSERT_GE(widths.size(), 3u);
    const size_t widest = std::max_element(widths.begin(), widths.end()) - widths.begin();
    // Growing to the widest line and narrowing after it, with points at both ends.
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.begin() + widest + 1));
    EXPECT_TRUE(std::is_sorted(widths.rbegin(), widths.rend() - widest));
    EXPECT_LT(widths.front(), widths[widest]);
    EXPECT_LT(widths.back(), widths[widest]);
  }
}

// One piece of text on a text screen: where it starts, its characters in the PC character set,
// and the attribute of its cells.
struct Text {
  int row;
  int column;
  std::string chars;
  uint8_t attribute;
};

// The frame is an 80x25 text screen holding exactly `texts`; every other cell is a blank in
// `blank`.
void ExpectScreen(const pc::Frame& f, const std::vector<Text>& texts, uint8_t blank) {
  ASSERT_FALSE(f.graphics);
  ASSERT_EQ(f.width, 80);
  ASSERT_EQ(f.height, 25);
  std::array<uint8_t, 2 * 80 * 25> want;
  for (size_t i = 0; i < want.size(); i += 2) {
    want[i] = ' ';
    want[i + 1] = blank;
  }
  for (const Text& t : texts) {
    for (size_t i = 0; i < t.chars.size(); ++i) {
      const size_t cell = 2 * (t.row * 80 + t.column + i);
      want[cell] = static_cast<uint8_t>(t.chars[i]);
      want[cell + 1] = t.attribute;
    }
  }
  const std::string dump = hosts::TextScreen(f);
  for (int row = 0; row < 25; ++row) {
    const auto* got = f.text.data() + 2 * 80 * row;
    const auto* expected = want.data() + 2 * 80 * row;
    std::string gotChars, wantChars, gotAttributes, wantAttributes;
    for (int c = 0; c < 80; ++c) {
      gotChars += static_cast<char>(got[2 * c]);
      wantChars += static_cast<char>(expected[2 * c]);
      gotAttributes += std::to_string(got[2 * c + 1]) + " ";
      wantAttributes += std::to_string(expected[2 * c + 1]) + " ";
    }
    EXPECT_EQ(gotChars, wantChars) << "row " << row;
    EXPECT_EQ(gotAttributes, wantAttributes) << "attributes of row " << row << ": " << gotChars;
  }
}

using RGB = std::array<int, 3>;
constexpr RGB kBlackRgb{0, 0, 0}, kBlueRgb{0, 0, 170}, kLightGreyRgb{170, 170, 170},
    kLightGreenRgb{85, 255, 85}, kYellowRgb{255, 255, 85}, kWhiteRgb{255, 255, 255};

// The colours the rendered picture shows in one character cell.
std::set<RGB> CellColours(const pc::Frame& f, int row, int column) {
  const hosts::IndexedImage image = hosts::RenderIndexed(f);
  std::set<RGB> colours;
  for (int y = 0; y < f.glyphHeight; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t p = image.pixels[(row * f.glyphHeight + y) * image.width + column * 8 + x];
      colours.insert({image.palette[3 * p], image.palette[3 * p + 1], image.palette[3 * p + 2]});
    }
  }
  return colours;
}

const std::string kArrows = "\x18\x19\x1A\x1B";

// Help page one: key texts in light green (10), descriptions in light grey (7), on black.
std::vector<Text> HelpPageOne() {
  std::vector<Text> t = {{0, 0, "Zentrova Help", 0x0E}};
  auto key = [&](int row, const std::string& k, const std::string& description) {
    t.push_back({row, 0, k, 0x0A});
    t.push_back({row, static_cast<int>(k.size()), description, 0x07});
  };
  key(2, "G|D|Q|S", " - set display mode 320x200px | 80x25ch | 80x50ch | 40x25ch ");
  key(3, "+ -", " - adjust delay");
  key(4, "Alt+C,[1..7|A]", " - queen/rook chess mode (A=all squaers) (5=square no.5)");
  key(5, "Alt+D,[1|2|3]", " - change move mode ( 1=simultaneous ) ( 2=alternate ) ( 3=chess )");
  key(6, "Alt+F,[S|L|D],000..999", " - color config (S=save to pos.xxx)(L=Load)(D=default)");
  t.push_back(
      {7, 0, "Hint: Alt+F,S,999 - saves current colors at current end of color config file", 7});
  key(8, "Alt+J,[1..7|A|B|C]", " - \xFE <=> \x04 (A=invert all)(B=all \xFE)(C=all \x04)");
  key(9, "Alt+N,[1..7]", " - change number of squares (3=3 squares visible)");
  key(10, "Alt+P,[1,0]", " - snow mode (1=on/again)(0=off)");
  key(11, "Alt+R,[1..7|A]," + kArrows, " - change measures of suares");
  key(12, "Alt+S", " - toggle waiting for vertical retrace in mode 13h");
  key(13, "Alt+V,[1..7|A]", " - move/nomove (A=toggle all)(4=toggle square no.4)");
  key(14, "Alt+X", " - randomly changes all colors");
  key(15, "Alt+Z," + kArrows, " - change number of mirrors");
  t.push_back({16, 0, "Alt+O,[B|O|D|xabc],[1|4|2|5|3|6|0|8|A|Z|S|X|D|C]", 0x0A});
  t.push_back({17, 0, " - change colors (B=bkgrnd,O=margin,D=snow,xabc-squares)", 7});
  t.push_back({18, 0, " x count of squares in intersection , abc - squares in intersection", 7});
  t.push_back(
      {19, 0, "-R+:(1/4) -G+:(2/5) -B+:(3/6) -RGB+:(0/8) -GB+:(A/Z) -RB+:(S/X) -RG=:(D/C)", 7});
  key(21, "Example : Alt+O,2,1,2", " - changes color of an intersection of squares 1 and 2");
  key(22, "Example : Alt+O,3,2,4,5", "- chgs color of an intersect. of sqs 2,4 and 5");
  t.push_back({24, 0, "...press Enter...", 7});
  return t;
}

std::vector<Text> HelpPageTwo() {
  return {{0, 0, "Alt+A - change courtyards measures", 7},
          {2, 0, "        1..7,A - 1..7 or all sq.", 7},
          {3, 0, "            " + kArrows + " - adjust measures", 7},
          {5, 0, "Alt+E - change placements of courtyards", 7},
          {7, 0, "        1..7,A - 1..7 or all sq.", 7},
          {8, 0, "            " + kArrows + " - adjust placements", 7},
          {10, 0, "...run Zentrova ? to get command line parameters info...", 7},
          {13, 0, "...press Enter...", 7}};
}

TEST(HelpScreen, F1ShowsTwoPagesAndTheSceneComesBack) {
  auto run = RunProgram({"--seed", "3", "--keys", "f1 snap:one enter snap:two enter snap:back"});
  const pc::Frame& one = run->snaps.at("one");
  ExpectScreen(one, HelpPageOne(), 0x07);
  EXPECT_FALSE(one.cursorVisible);
  // The screens write to the adapter only: standard output holds just the farewell line.
  EXPECT_EQ(run->out, "\nZentrova 1.19940811 \u266B\u263A\u263A\u266B - normal shutdown\n");
  ExpectScreen(run->snaps.at("two"), HelpPageTwo(), 0x07);
  EXPECT_EQ(run->snaps.at("back").mode, 0x13);

  // The colours on the picture: yellow title, light green keys, light grey descriptions.
  EXPECT_EQ(CellColours(one, 0, 0), (std::set<RGB>{kYellowRgb, kBlackRgb}));
  EXPECT_EQ(CellColours(one, 2, 0), (std::set<RGB>{kLightGreenRgb, kBlackRgb}));
  EXPECT_EQ(CellColours(one, 2, 10), (std::set<RGB>{kLightGreyRgb, kBlackRgb}));

  // The PC characters are drawn with their glyphs on the picture...
  const hosts::IndexedImage picture = hosts::RenderIndexed(one);
  const uint8_t green = one.attributes[0x0A];
  for (int i = 0; i < 4; ++i) {
    const int column = 15 + i;  // the arrows of "Alt+R,[1..7|A],"
    std::vector<std::string> drawn;
    for (int y = 0; y < 16; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) {
        row += picture.pixels[(11 * 16 + y) * picture.width + column * 8 + x] == green ? '#' : '.';
      }
      drawn.push_back(row);
    }
    EXPECT_EQ(drawn, GlyphRows(pc::kFont8x16, 16, static_cast<uint8_t>(24 + i)));
  }
  // ...and as their own characters in the text dump.
  const std::string dump = hosts::TextScreen(one);
  EXPECT_NE(dump.find("Alt+J,[1..7|A|B|C] - ■ <=> ♦ (A=invert all)(B=all ■)(C=all ♦)"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("Alt+R,[1..7|A],↑↓→← - change measures of suares"), std::string::npos);
  EXPECT_NE(hosts::TextScreen(run->snaps.at("two")).find("            ↑↓→← - adjust placements"),
            std::string::npos);
}

// The configuration file of a fresh data folder with three visible squares.
std::string DataWithThreeSquares() {
  const std::string data = testing::FreshFolder("data");
  std::ofstream(data + "/zentrova.uco", std::ios::binary) << "NumberOfVisibleSquares = 3\r\n";
  return data;
}

std::vector<Text> SquarePage(int square, const std::string& measures, char chess,
                             uint8_t attribute) {
  return {{0, 0, "Settings for rectangle " + std::to_string(square) + ":", attribute},
          {2, 0, measures, attribute},
          {4, 0, std::string("Chess mode     - ") + chess + "      ", attribute},
          {6, 0, "Rctngl area    - 160 x 200", attribute},
          {7, 0, "Rctngl LT co.  -   0 ,   0", attribute},
          {10, 0, "...press Enter...", attribute}};
}

std::vector<Text> GeneralPage(uint8_t attribute) {
  return {{0, 0, "Zentrova current configuration settings", attribute},
          {3, 0, "Screen resolution -  320 x  200", attribute},
          {5, 0, "Delay, ModDel, Winter -    20 ms 2 1", attribute},
          {7, 0, "Mirrorring -   2 x   1", attribute},
          {10, 0, "...press Enter...", attribute}};
}

TEST(SettingsScreen, F4ShowsTheGeneralPageThenOnePerVisibleSquare) {
  // Square 1 a diamond of width 20 and slant -5, square 2 a rectangle 30 by 40, square 3 as it
  // starts; three squares are visible: four keys lead back to the animation.
  auto run = RunProgram({"--seed", "3", "--data-dir", DataWithThreeSquares(), "x120", "y1-5", "c11",
                         "t21", "x230", "y240", "dl20", "md2", "wi1", "xm2", "--keys",
                         "f4 snap:general enter snap:1 enter snap:2 enter snap:3 enter snap:back"});
  ExpectScreen(run->snaps.at("general"), GeneralPage(0x07), 0x07);
  ExpectScreen(run->snaps.at("1"), SquarePage(1, "Type 2,  WxH  20 x  25", '1', 0x07), 0x07);
  ExpectScreen(run->snaps.at("2"), SquarePage(2, "Type 1,  WxH  30 x  40", '0', 0x07), 0x07);
  ExpectScreen(run->snaps.at("3"), SquarePage(3, "Type 2,  WxH  61 x  61", '0', 0x07), 0x07);
  EXPECT_EQ(run->snaps.at("back").mode, 0x13);
  EXPECT_EQ(CellColours(run->snaps.at("general"), 0, 0), (std::set<RGB>{kLightGreyRgb, kBlackRgb}));
}

TEST(SettingsScreen, PrintsInTheColoursTheLastScreenLeft) {
  // After an intro that timed out: light grey on blue. After the help pages: on black again.
  auto run = RunProgram({"--seed", "3", "--data-dir", DataWithThreeSquares(), "dl20", "md2", "wi1",
                         "xm2", "--keys",
                         "f9 +12 f4 snap:blue enter enter enter enter f1 enter enter f4 "
                         "snap:black enter enter enter enter"});
  ExpectScreen(run->snaps.at("blue"), GeneralPage(0x17), 0x17);
  ExpectScreen(run->snaps.at("black"), GeneralPage(0x07), 0x07);
  EXPECT_EQ(CellColours(run->snaps.at("blue"), 0, 0), (std::set<RGB>{kLightGreyRgb, kBlueRgb}));
}

TEST(IntroScreen, ComesAtSixteenSecondsOnBlueAndFadesBackToTheScene) {
  auto run = RunProgram({"--seed", "3", "--keys", "+15 snap:before +1.5 snap:intro +12 snap:back"});
  EXPECT_EQ(run->snaps.at("before").mode, 0x13);
  const pc::Frame& intro = run->snaps.at("intro");
  ExpectScreen(intro,
               {{10, 36, "presents", 0x17},
                {12, 32, "Z e n t r o v a", 0x1A},
                {22, 14, "<Alt+X> - randomly change colors   <F1> - more help", 0x1F}},
               0x17);
  EXPECT_FALSE(intro.cursorVisible);
  EXPECT_EQ(CellColours(intro, 10, 36), (std::set<RGB>{kLightGreyRgb, kBlueRgb}));
  EXPECT_EQ(CellColours(intro, 12, 32), (std::set<RGB>{kLightGreenRgb, kBlueRgb}));
  EXPECT_EQ(CellColours(intro, 22, 14), (std::set<RGB>{kWhiteRgb, kBlueRgb}));
  EXPECT_EQ(CellColours(intro, 0, 0), (std::set<RGB>{kBlueRgb}));
  EXPECT_EQ(run->snaps.at("back").mode, 0x13);
}

// Every screen gives back the display mode, the DAC and the attribute table it found (colours
// edited before it included) and a scene laid out afresh.
TEST(Screens, GiveBackTheDisplayTheyFoundWithTheSquaresPlacedAfresh) {
  struct Screen {
    const char* name;
    std::string keys13h, keysText;  // seven squares in mode 13h, four in the text modes
  };
  const std::string enters8 = "enter enter enter enter enter enter enter enter";
  const Screen screens[] = {
      {"settings", "f4 " + enters8, "f4 enter enter enter enter enter"},
      {"help", "f1 enter enter", "f1 enter enter"},
      {"intro left alone", "f9 +12", "f9 +12"},
      {"intro, then help", "f9 a enter enter", "f9 a enter enter"},
  };
  for (const std::string mode : {"", "vsD", "vsQ", "vsS"}) {
    for (const Screen& screen : screens) {
      SCOPED_TRACE(std::string(screen.name) + " " + mode);
      std::vector<std::string> args = {"--seed", "8", "--keys",
                                       "alt+o 2 1 2 4 4 4 enter enter snap:before " +
                                           (mode.empty() ? screen.keys13h : screen.keysText) +
                                           " snap:after"};
      if (!mode.empty()) args.push_back(mode);
      auto run = RunProgram(args);
      const pc::Frame& before = run->snaps.at("before");
      const pc::Frame& after = run->snaps.at("after");
      EXPECT_EQ(after.mode, before.mode);
      EXPECT_EQ(after.graphics, before.graphics);
      EXPECT_EQ(after.width, before.width);
      EXPECT_EQ(after.height, before.height);
      EXPECT_EQ(after.glyphHeight, before.glyphHeight);
      EXPECT_EQ(after.font, before.font);
      EXPECT_EQ(after.dac, before.dac);
      EXPECT_EQ(after.attributes, before.attributes);
      EXPECT_TRUE(after.pixels != before.pixels || after.text != before.text);
    }
  }
}

}  // namespace
}  // namespace zentrova
