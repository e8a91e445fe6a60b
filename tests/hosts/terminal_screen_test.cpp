// What the terminal shows for a frame: text cells one to one, mode 13h in half blocks at 4:3,
// the border colour around; and the bytes that bring the terminal from one screen to the next.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "hosts/terminal/blitters.h"
#include "hosts/terminal/screen.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/virtual_terminal.h"

namespace zentrova::hosts {
namespace {

constexpr TermColor kBlack = kRgbFlag | 0x000000;
constexpr TermColor kBlue = kRgbFlag | 0x0000AA;
constexpr TermColor kWhite = kRgbFlag | 0xFFFFFF;
constexpr TermColor kRed = kRgbFlag | 0xFF0000;

// 80x25 text, attribute entry i showing DAC entry i: 0 black, 1 blue, 15 white; border entry 4
// red.
std::unique_ptr<pc::Frame> TextFrame() {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = false;
  frame->width = 80;
  frame->height = 25;
  frame->dac.fill(0);
  frame->dac[3 * 1 + 2] = 42;
  for (int c = 0; c < 3; ++c) frame->dac[3 * 15 + c] = 63;
  frame->dac[3 * 4] = 63;
  frame->dac[3 * 8 + 1] = 63;
  for (int i = 0; i < 16; ++i) frame->attributes[i] = static_cast<uint8_t>(i);
  frame->attributes[16] = 4;
  for (size_t i = 0; i < frame->text.size(); i += 2) {
    frame->text[i] = ' ';
    frame->text[i + 1] = 0x0F;
  }
  frame->cursorVisible = false;
  return frame;
}

void SetCell(pc::Frame& frame, int column, int row, uint8_t character, uint8_t attribute) {
  frame.text[2 * (row * frame.width + column)] = character;
  frame.text[2 * (row * frame.width + column) + 1] = attribute;
}

TEST(TerminalScreen, TextCells) {
  auto frame = TextFrame();
  SetCell(*frame, 0, 0, 0xDB, 0x01);  // full block in blue
  SetCell(*frame, 1, 0, 'A', 0x1F);   // white on blue
  SetCell(*frame, 2, 0, 0x01, 0x0F);  // the smiling face
  SetCell(*frame, 3, 0, 'B', 0x00);   // black on black shows nothing
  SetCell(*frame, 4, 0, 'C', 0x8F);   // blinking
  TermScreen screen;
  ComposeScreen(*frame, {}, ColorDepth::kTrue, 80, 25, screen);
  EXPECT_EQ(screen.at(0, 0), (TermCell{U' ', kAnyColor, kBlue}));
  EXPECT_EQ(screen.at(1, 0), (TermCell{U'A', kWhite, kBlue}));
  EXPECT_EQ(screen.at(2, 0), (TermCell{U'\x263A', kWhite, kBlack}));
  EXPECT_EQ(screen.at(3, 0), (TermCell{U' ', kAnyColor, kBlack}));
  EXPECT_EQ(screen.at(4, 0), (TermCell{U'C', kWhite, kBlack}));
  EXPECT_EQ(screen.at(5, 0), (TermCell{U' ', kAnyColor, kBlack}));
  ComposeScreen(*frame, {true, false}, ColorDepth::kTrue, 80, 25, screen);
  EXPECT_EQ(screen.at(4, 0), (TermCell{U' ', kAnyColor, kBlack}));  // blinked off
  frame->blink = false;  // bit 7 is a bright background then
  ComposeScreen(*frame, {true, false}, ColorDepth::kTrue, 80, 25, screen);
  EXPECT_EQ(screen.at(4, 0).glyph, U'C');
  EXPECT_EQ(screen.at(4, 0).background, kRgbFlag | 0x00FF00);
}

TEST(TerminalScreen, CursorIsAnUnderlineThatBlinks) {
  auto frame = TextFrame();
  frame->cursorVisible = true;
  frame->cursorColumn = 7;
  frame->cursorRow = 3;
  TermScreen screen;
  ComposeScreen(*frame, {true, true}, ColorDepth::kTrue, 80, 25, screen);
  EXPECT_EQ(screen.at(7, 3), (TermCell{U' ', kWhite, kBlack, true}));
  ComposeScreen(*frame, {false, true}, ColorDepth::kTrue, 80, 25, screen);
  EXPECT_FALSE(screen.at(7, 3).underline);
}

TEST(TerminalScreen, TextCentredInTheBorderColourAndCutWhenTooSmall) {
  auto frame = TextFrame();
  SetCell(*frame, 0, 0, 'A', 0x0F);
  SetCell(*frame, 79, 24, 'Z', 0x0F);
  TermScreen screen;
  ComposeScreen(*frame, {}, ColorDepth::kTrue, 84, 29, screen);
  EXPECT_EQ(screen.at(0, 0), (TermCell{U' ', kAnyColor, kRed}));
  EXPECT_EQ(screen.at(2, 2).glyph, U'A');
  EXPECT_EQ(screen.at(81, 26).glyph, U'Z');
  EXPECT_EQ(screen.at(82, 26).background, kRed);
  ComposeScreen(*frame, {}, ColorDepth::kTrue, 40, 10, screen);
  EXPECT_EQ(screen.cells.size(), 400u);
  EXPECT_EQ(screen.at(0, 0).glyph, U'A');
}

std::string RowText(const TermScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < screen.width; ++column)
    text += static_cast<char>(screen.at(column, row).glyph);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(TerminalScreen, ATextModeTooLargeShowsWhatFitsTheCursorsRowAndANote) {
  struct Case {
    const char* name;
    int frameRows;
    int cursorRow;
    int columns, rows;
    TextFit fit;
    const char* note;  // the last row; "" when the mode fits
  } const cases[] = {
      {"80x25 fits 80x25", 25, 24, 80, 25, {{0, 0, 80, 25}, 0, false}, ""},
      {"80x25 in 80x24: 23 rows from the top",
       25,
       0,
       80,
       24,
       {{0, 0, 80, 23}, 0, true},
       "80x25 needs 25 rows: enlarge the terminal"},
      {"80x25 in 80x24, the prompt on the last row: rows 2 to 24",
       25,
       24,
       80,
       24,
       {{0, 0, 80, 23}, 2, true},
       "80x25 needs 25 rows: enlarge the terminal"},
      {"80x50 in 80x24, the cursor on row 30",
       50,
       30,
       80,
       24,
       {{0, 0, 80, 23}, 8, true},
       "80x50 needs 50 rows: enlarge the terminal"},
      {"80x25 in 60x30: the rows fit, centred above the note",
       25,
       3,
       60,
       30,
       {{0, 2, 60, 25}, 0, true},
       "80x25 needs 80 columns: enlarge the terminal"},
      {"80x50 in 70x20",
       50,
       0,
       70,
       20,
       {{0, 0, 70, 19}, 0, true},
       "80x50 needs 80 columns and 50 rows: enlarge the terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = TextFrame();
    frame->height = c.frameRows;
    frame->cursorRow = c.cursorRow;
    for (int row = 0; row < c.frameRows; ++row)
      SetCell(*frame, 0, row, static_cast<uint8_t>('A' + row % 26), 0x0F);
    EXPECT_EQ(FitText(*frame, c.columns, c.rows), c.fit);
    TermScreen screen;
    ComposeScreen(*frame, {}, ColorDepth::kTrue, c.columns, c.rows, screen);
    // Each row shown is the frame's row firstRow on.
    for (int row = 0; row < c.fit.place.height; ++row) {
      EXPECT_EQ(screen.at(0, c.fit.place.row + row).glyph,
                char32_t('A' + (c.fit.firstRow + row) % 26));
    }
    if (*c.note) {
      EXPECT_EQ(RowText(screen, c.rows - 1), c.note);
      EXPECT_EQ(screen.at(0, c.rows - 1).background, kRgbFlag | 0xAAAAAA);
      EXPECT_EQ(screen.at(0, c.rows - 1).foreground, kBlack);
    }
  }
}

TEST(TerminalScreen, GraphicsFitAt4To3) {
  struct Case {
    int columns, rows;
    CellRect fit;
  } const cases[] = {
      {80, 24, {8, 0, 64, 24}},   // 64 cells across, 48 half cells down
      {80, 50, {0, 10, 80, 30}},  // narrow for its height: the width decides
      {200, 60, {20, 0, 160, 60}}, {1, 1, {0, 0, 1, 1}}, {0, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows);
    const CellRect fit = FitGraphics(c.columns, c.rows);
    EXPECT_EQ(fit, c.fit);
  }
}

TEST(TerminalScreen, GraphicsFitAt4To3InTheCellsTheTerminalHas) {
  // 120x45 in the cells of the terminals as measured: within 2 % of 4:3 in pixels.
  struct Case {
    const char* name;
    int cellWidth, cellHeight;
    CellRect fit;
  } const cases[] = {
      {"xterm and rxvt-unicode, 6x13", 6, 13, {0, 1, 120, 42}},
      {"st, 7x13", 7, 13, {4, 0, 111, 45}},
      {"mlterm, 10x19", 10, 19, {3, 0, 114, 45}},
      {"the usual 1:2", 8, 16, {0, 0, 120, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellRect fit = FitGraphics(120, 45, static_cast<double>(c.cellHeight) / c.cellWidth);
    EXPECT_EQ(fit, c.fit);
    const double ratio = static_cast<double>(fit.width * c.cellWidth) / (fit.height * c.cellHeight);
    EXPECT_NEAR(ratio, 4.0 / 3.0, 0.02 * 4.0 / 3.0);
  }
}

TEST(TerminalScreen, GraphicsInHalfBlocks) {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = true;
  frame->mode = 0x13;
  frame->width = 320;
  frame->height = 200;
  frame->dac.fill(0);
  frame->dac[3 * 1 + 2] = 42;                              // 1 blue
  for (int c = 0; c < 3; ++c) frame->dac[3 * 2 + c] = 63;  // 2 white
  frame->attributes[16] = 0;
  frame->pixels.fill(0);
  // 50 rows of cells are 100 half cells: cell row r shows pixel row 4r above and 4r + 2 below.
  auto fillRow = [&](int y, uint8_t entry) {
    for (int x = 0; x < 320; ++x) frame->pixels[y * 320 + x] = entry;
  };
  fillRow(0, 1);
  fillRow(1, 1);  // not shown
  fillRow(2, 2);
  fillRow(4, 2);
  fillRow(6, 2);
  TermScreen screen;
  ComposeScreen(*frame, {}, ColorDepth::kTrue, 134, 50, screen);
  // 134x50: 133 wide (4:3 of 100 half cells), centred with one column left over.
  EXPECT_EQ(FitGraphics(134, 50), (CellRect{0, 0, 133, 50}));
  EXPECT_EQ(screen.at(0, 0), (TermCell{kUpperHalfBlock, kBlue, kWhite}));
  EXPECT_EQ(screen.at(0, 1), (TermCell{U' ', kAnyColor, kWhite}));
  EXPECT_EQ(screen.at(0, 2), (TermCell{U' ', kAnyColor, kBlack}));
  EXPECT_EQ(screen.at(133, 0), (TermCell{U' ', kAnyColor, kBlack}));  // the border
  // 256 colours: the same picture in palette indices.
  ComposeScreen(*frame, {}, ColorDepth::k256, 134, 50, screen);
  EXPECT_EQ(screen.at(0, 0), (TermCell{kUpperHalfBlock, TermColor{19}, TermColor{231}}));
}

// A screen of random cells drawn from a small set, so that neighbours often match.
TermScreen RandomScreen(std::mt19937& random, ColorDepth depth, int width, int height,
                        const TermScreen* base, int changes) {
  const TermColor black = ReduceColor(0x000000, depth), blue = ReduceColor(0x0000AA, depth),
                  white = ReduceColor(0xFFFFFF, depth), red = ReduceColor(0xFF0000, depth);
  const TermCell kCells[] = {
      {U' ', kAnyColor, black},       {U' ', kAnyColor, blue}, {kUpperHalfBlock, blue, white},
      {kUpperHalfBlock, white, blue}, {U'A', white, black},    {U'\x263A', red, black},
      {U' ', white, black, true},
  };
  TermScreen screen;
  screen.width = width;
  screen.height = height;
  if (base) {
    screen.cells = base->cells;
    for (int i = 0; i < changes; ++i)
      screen.cells[random() % screen.cells.size()] = kCells[random() % std::size(kCells)];
  } else {
    for (int i = 0; i < width * height; ++i)
      screen.cells.push_back(kCells[random() % std::size(kCells)]);
  }
  return screen;
}

void ExpectShows(const testing::VirtualTerminal& terminal, const TermScreen& screen) {
  for (int row = 0; row < screen.height; ++row)
    for (int column = 0; column < screen.width; ++column)
      ASSERT_EQ(testing::VirtualTerminal::Visible(terminal.at(column, row)),
                testing::VirtualTerminal::Visible(screen.at(column, row)))
          << "cell " << column << "," << row;
}

TEST(ScreenWriter, TheTerminalShowsEveryFrameAfterAnySequenceOfChanges) {
  for (const ColorDepth depth : {ColorDepth::kTrue, ColorDepth::k256}) {
    std::mt19937 random(5);
    testing::VirtualTerminal terminal(17, 9);
    ScreenWriter writer(depth, true);
    TermScreen screen = RandomScreen(random, depth, 17, 9, nullptr, 0);
    for (int frame = 0; frame < 300; ++frame) {
      std::string bytes;
      writer.Write(screen, bytes);
      ASSERT_TRUE(terminal.Play(bytes)) << terminal.error();
      EXPECT_EQ(terminal.syncDepth(), 0);
      ExpectShows(terminal, screen);
      if (frame == 150) writer.Forget();  // a repaint in the middle puts back the same
      screen = RandomScreen(random, depth, 17, 9, &screen, static_cast<int>(random() % 12));
    }
  }
}

TEST(ScreenWriter, OnlyWhatChangedIsSent) {
  const TermColor black = 16, blue = 19, white = 231;
  TermScreen screen;
  screen.width = 10;
  screen.height = 3;
  screen.cells.assign(30, TermCell{U' ', kAnyColor, black});
  ScreenWriter writer(ColorDepth::k256, false);
  std::string bytes;
  writer.Write(screen, bytes);
  const std::string row(10, ' ');
  // Every cell, a row at a time: the cursor's place after the right margin is the terminal's.
  EXPECT_EQ(bytes, "\x1b[0m\x1b[H\x1b[48;5;16m" + row + "\x1b[2H" + row + "\x1b[3H" + row);
  bytes.clear();
  writer.Write(screen, bytes);
  EXPECT_EQ(bytes, "");  // nothing changed: nothing at all, no brackets either

  auto set = [&](int column, int row, TermCell cell) { screen.cells[row * 10 + column] = cell; };
  set(3, 1, {U' ', kAnyColor, blue});
  set(4, 1, {U' ', kAnyColor, blue});
  set(6, 1, {U' ', kAnyColor, blue});  // one unchanged black cell between: stepped over
  set(0, 2, {kUpperHalfBlock, white, blue});
  writer.Write(screen, bytes);
  EXPECT_EQ(bytes, "\x1b[2;4H\x1b[48;5;19m  \x1b[C \x1b[3H\x1b[38;5;231m\xe2\x96\x80");
  // Right after the last cell written, in the colours in force: no move, no colour code (a
  // blank cell needs no foreground).
  bytes.clear();
  set(1, 2, {U' ', kAnyColor, blue});
  set(2, 2, {U'A', white, blue});
  writer.Write(screen, bytes);
  EXPECT_EQ(bytes, " A");
}

TEST(ScreenWriter, ShortGapsInTheColoursInForceAreRewrittenNotSteppedOver) {
  TermScreen screen;
  screen.width = 10;
  screen.height = 1;
  screen.cells.assign(10, TermCell{U' ', kAnyColor, 0});
  ScreenWriter writer(ColorDepth::k16, true);
  std::string bytes;
  writer.Write(screen, bytes);
  bytes.clear();
  screen.cells[2] = {U'x', 15, 0};
  screen.cells[5] = {U'y', 15, 0};
  writer.Write(screen, bytes);
  // 16 colours: white is bright 7 (97), black 0 (40, in force already).
  EXPECT_EQ(bytes, "\x1b[?2026h\x1b[1;3H\x1b[97mx  y\x1b[?2026l");
}

}  // namespace
}  // namespace zentrova::hosts
