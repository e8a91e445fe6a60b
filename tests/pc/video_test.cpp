// The adapter: BIOS modes, their default colours, the 8x8 font switch, characters in mode 13h
// and the retrace timeline.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/fonts.h"
#include "support/test_support.h"

namespace zentrova::pc {
namespace {

using zentrova::testing::VirtualHost;

// In text modes width and height count character cells, as columns and rows do; in graphics modes
// they count pixels. Mode 3 therefore expects 80 by 25 twice, while mode 0x13 expects 320 by 200
// pixels with 40 by 25 cells.
struct ModeCase {
  int mode;
  bool graphics;
  int width, height, columns, rows;
};

// Empty because the fixture only ties the suite to its parameter type; each case builds its own
// host and Pc in the test body.
class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, SetsKindAndSize) {
  const ModeCase c = GetParam();
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(c.mode);
  EXPECT_EQ(pc.GetVideoMode(), c.mode);
  EXPECT_EQ(pc.InGraphicsMode(), c.graphics);
  EXPECT_EQ(pc.Columns(), c.columns);
  EXPECT_EQ(pc.Rows(), c.rows);
  // The state record must agree with the getters: the mode is at byte 4, the columns at byte 5 and
  // the rows at byte 34.
  uint8_t record[64];
  pc.GetVideoState(record);
  EXPECT_EQ(record[4], c.mode);
  EXPECT_EQ(record[5], c.columns);
  EXPECT_EQ(record[34], c.rows);
  Frame frame;
  pc.Snapshot(frame);
  EXPECT_EQ(frame.graphics, c.graphics);
  EXPECT_EQ(frame.width, c.width);
  EXPECT_EQ(frame.height, c.height);
}

// The row count follows from the cell height as well as the resolution: mode 0x10 has 350 lines in
// 14-line cells, giving 25 rows, and mode 0x12 has 480 lines in 16-line cells, giving 30.
INSTANTIATE_TEST_SUITE_P(
    BiosModes, ModeTest,
    ::testing::Values(ModeCase{0x00, false, 40, 25, 40, 25}, ModeCase{0x01, false, 40, 25, 40, 25},
                      ModeCase{0x02, false, 80, 25, 80, 25}, ModeCase{0x03, false, 80, 25, 80, 25},
                      ModeCase{0x07, false, 80, 25, 80, 25}, ModeCase{0x04, true, 320, 200, 40, 25},
                      ModeCase{0x06, true, 640, 200, 80, 25},
                      ModeCase{0x0D, true, 320, 200, 40, 25},
                      ModeCase{0x10, true, 640, 350, 80, 25},
                      ModeCase{0x12, true, 640, 480, 80, 30},
                      ModeCase{0x13, true, 320, 200, 40, 25}));

TEST(VideoMode, UnknownNumbersChangeNothing) {
  for (const int mode : {0x08, 0x0A, 0x0C, 0x14, 0x6A}) {
    VirtualHost host;
    Pc pc(host);
    pc.SetVideoMode(0x13);
    // The marker shows that a rejected number leaves the picture alone too, since an accepted mode
    // set without bit 7 would clear it.
    pc.GraphicsMemory()[100] = 9;
    pc.SetVideoMode(mode);
    EXPECT_EQ(pc.GetVideoMode(), 0x13) << mode;
    EXPECT_EQ(pc.GraphicsMemory()[100], 9) << mode;
  }
}

TEST(VideoMode, ClearsVideoMemoryUnlessBit7IsSet) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(0x13);
  pc.GraphicsMemory()[63999] = 5;
  // 0x93 is mode 0x13 with bit 7 (0x80) added, so the marker in the last visible byte, 320 * 200 -
  // 1, survives; the plain 0x13 that follows wipes it.
  pc.SetVideoMode(0x93);
  EXPECT_EQ(pc.GraphicsMemory()[63999], 5);
  pc.SetVideoMode(0x13);
  EXPECT_EQ(pc.GraphicsMemory()[63999], 0);

  pc.SetVideoMode(3);
  pc.TextMemory()[0] = 'X';
  pc.TextMemory()[1] = 0x4E;
  pc.SetVideoMode(3);
  EXPECT_EQ(pc.TextMemory()[0], ' ');
  EXPECT_EQ(pc.TextMemory()[1], 0x07);
}

// Reads all 256 DAC entries, three bytes each in red, green, blue order, so entry i starts at 3 *
// i.
std::array<uint8_t, 768> Dac(Pc& pc) {
  std::array<uint8_t, 768> dac{};
  pc.ReadDac(dac.data());
  return dac;
}

// Reads the sixteen palette registers followed by the border colour, hence 17 bytes.
std::array<uint8_t, 17> Attributes(Pc& pc) {
  std::array<uint8_t, 17> table{};
  pc.GetPaletteRegisters(table.data());
  return table;
}

TEST(DefaultColors, TextModesLoadTheSixtyFourColourDacAndTheirAttributeTable) {
  for (const int mode : {0, 1, 3}) {
    VirtualHost host;
    Pc pc(host);
    pc.SetVideoMode(0x13);
    std::array<uint8_t, 768> junk;
    // 33 is a level the expected formula can't give (only 0, 21, 42 and 63), so an entry the mode
    // set failed to reload would show up.
    junk.fill(33);
    pc.WriteDac(junk.data());
    pc.SetVideoMode(mode);
    const auto dac = Dac(pc);
    // Entry i is rgbRGB: bits 2..0 two thirds of red, green, blue; bits 5..3 one third.
    for (int i = 0; i < 64; ++i) {
      const int r = ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21;
      const int g = ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21;
      const int b = (i & 1) * 42 + ((i >> 3) & 1) * 21;
      ASSERT_EQ(dac[3 * i], r) << "mode " << mode << " entry " << i;
      ASSERT_EQ(dac[3 * i + 1], g) << "mode " << mode << " entry " << i;
      ASSERT_EQ(dac[3 * i + 2], b) << "mode " << mode << " entry " << i;
    }
    // Attribute colours reach the DAC through this table. Colour 6 goes to entry 0x14, binary
    // 010100, which the formula above makes 42, 21, 0: brown rather than dark yellow. Colours 8 to
    // 15 use entries 0x38 to 0x3F, where all three one-third bits are set.
    const std::array<uint8_t, 17> expected = {0,    1,    2,    3,    4,    5,    0x14, 7, 0x38,
                                              0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0};
    EXPECT_EQ(Attributes(pc), expected) << "mode " << mode;
  }
}

TEST(DefaultColors, Mode13hLoadsTheStandardTwoHundredFiftySixColours) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(0x13);
  const auto dac = Dac(pc);
  auto entry = [&](int i) {
    return std::array<int, 3>{dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
  };
  using E = std::array<int, 3>;
  // The cases sample the sixteen text colours, the grey ramp at 16 to 31, the first entry of each
  // of the nine 24-hue runs from 32 to 247, and the black tail from 248.
  const std::vector<std::pair<int, E>> cases = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {9, {21, 21, 63}},   {14, {63, 63, 21}},  {15, {63, 63, 63}},
      {16, {0, 0, 0}},     {17, {5, 5, 5}},     {23, {24, 24, 24}},  {31, {63, 63, 63}},
      {32, {0, 0, 63}},    {36, {63, 0, 63}},   {40, {63, 0, 0}},    {44, {63, 63, 0}},
      {48, {0, 63, 0}},    {52, {0, 63, 63}},   {55, {0, 16, 63}},   {56, {31, 31, 63}},
      {80, {45, 45, 63}},  {104, {0, 0, 28}},   {128, {14, 14, 28}}, {152, {20, 20, 28}},
      {176, {0, 0, 16}},   {200, {8, 8, 16}},   {224, {11, 11, 16}}, {236, {16, 16, 11}},
      {244, {11, 16, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}}};
  for (const auto& [i, rgb] : cases) EXPECT_EQ(entry(i), rgb) << "entry " << i;
  std::array<uint8_t, 17> identity{};
  for (int i = 0; i < 16; ++i) identity[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(Attributes(pc), identity);
}

// The 400 scan lines stay the same and only the cell height changes: 400 / 8 gives 50 rows, 400 /
// 16 gives 25. The second mode set must bring back both the row count and the 8x16 glyphs.
TEST(Font8x8, TurnsMode3Into80x50UntilTheNextModeSet) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(3);
  pc.LoadRomFont8x8();
  uint8_t record[64];
  pc.GetVideoState(record);
  EXPECT_EQ(record[4], 3);
  EXPECT_EQ(record[5], 80);
  EXPECT_EQ(record[34], 50);
  Frame frame;
  pc.Snapshot(frame);
  EXPECT_EQ(frame.height, 50);
  EXPECT_EQ(frame.glyphHeight, 8);
  EXPECT_TRUE(std::equal(kFont8x8, kFont8x8 + 256 * 8, frame.font.begin()));

  pc.SetVideoMode(3);
  pc.GetVideoState(record);
  EXPECT_EQ(record[34], 25);
  pc.Snapshot(frame);
  EXPECT_EQ(frame.glyphHeight, 16);
  EXPECT_TRUE(std::equal(kFont8x16, kFont8x16 + 256 * 16, frame.font.begin()));
}

TEST(Font8x8, IgnoredInGraphicsModes) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(0x13);
  pc.LoadRomFont8x8();
  EXPECT_EQ(pc.Rows(), 25);
}

TEST(WriteCharAttr, TextModeWritesOneCellAtTheCursor) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(3);
  pc.SetCursorPosition(79, 24);
  pc.WriteCharAttr(0x1E, 'Q', 0);
  EXPECT_EQ(pc.TextMemory()[2 * (24 * 80 + 79)], 'Q');
  EXPECT_EQ(pc.TextMemory()[2 * (24 * 80 + 79) + 1], 0x1E);
  EXPECT_EQ(pc.CursorColumn(), 79);
  // Column 80 of row 0 would compute to the same offset as column 0 of row 1, so without a column
  // check the character would appear there. That is the cell examined below.
  pc.SetCursorPosition(80, 0);  // off the screen: nothing written
  pc.WriteCharAttr(0x1E, 'Q', 0);
  EXPECT_EQ(pc.TextMemory()[2 * 80], ' ');
}

TEST(WriteCharAttr, Mode13hDrawsTheUserGlyphOnThePageColour) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(0x13);
  std::vector<uint8_t> glyphs(256 * 16, 0);
  // Glyph 65 has only its two outer pixels lit in the top row and a full bottom row, so the checks
  // can tell lit pixels, background pixels and the glyph's full 16-line height apart.
  for (int r = 0; r < 16; ++r) glyphs[65 * 16 + r] = static_cast<uint8_t>(r == 0 ? 0x81 : 0x00);
  glyphs[65 * 16 + 15] = 0xFF;
  pc.LoadUserGraphicsFont(glyphs.data());
  pc.SetCursorPosition(2, 1);
  pc.WriteCharAttr(6, 65, 128);
  const uint8_t* px = pc.GraphicsMemory();
  // The cursor counts cells of 8 by 16 pixels here, so column 2, row 1 starts at pixel 16, 16.
  const int x0 = 16, y0 = 16;
  EXPECT_EQ(px[y0 * 320 + x0], 6);
  EXPECT_EQ(px[y0 * 320 + x0 + 1], 128);
  EXPECT_EQ(px[y0 * 320 + x0 + 7], 6);
  EXPECT_EQ(px[(y0 + 7) * 320 + x0 + 3], 128);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(px[(y0 + 15) * 320 + x0 + c], 6);
  EXPECT_EQ(px[y0 * 320 + x0 + 8], 0);  // the next cell is untouched
  EXPECT_EQ(px[(y0 + 16) * 320 + x0], 0);
  EXPECT_EQ(px[(y0 - 1) * 320 + x0], 0);

  // The last character row is cut at the screen's bottom edge.
  pc.SetCursorPosition(39, 12);
  pc.WriteCharAttr(6, 65, 128);
  EXPECT_EQ(px[192 * 320 + 312], 6);
  EXPECT_EQ(px[199 * 320 + 319], 128);
  EXPECT_EQ(px[200 * 320 + 312], 0);  // nothing below the visible 64000 bytes
}

// --- the retrace timeline: 70 frames a second, each starting with 64 us of vertical sync ---

int64_t FrameStart(int64_t frame) {
  // Rounds up to the first whole microsecond of the frame, for frame numbers from 0: frame 1
  // starts at 14286, not 14285. Frame 70 lands exactly on 1,000,000, so rounding doesn't build up.
  return (frame * 1'000'000 + 69) / 70;
}

TEST(Retrace, WaitRetraceReturnsAtOnceInsideARetrace) {
  // Offsets 0 and 63 are the first and last microseconds of the 64 us sync; the next test starts
  // at offset 64, the first one outside it.
  for (const int64_t now : {FrameStart(0), FrameStart(3) + 10, FrameStart(70) + 63}) {
    VirtualHost host;
    host.SetMicros(now);
    Pc pc(host);
    pc.WaitRetrace();
    EXPECT_EQ(host.Micros(), now);
  }
}

TEST(Retrace, WaitRetraceOutsideWaitsForTheNextStart) {
  for (const int64_t frame : {0, 1, 69, 70, 1234}) {
    VirtualHost host;
    host.SetMicros(FrameStart(frame) + 64);
    Pc pc(host);
    pc.WaitRetrace();
    EXPECT_EQ(host.Micros(), FrameStart(frame + 1)) << frame;
  }
}

// Unlike WaitRetrace, a call made exactly at a frame's start waits a whole frame, so a loop of
// these calls advances one frame per call.
TEST(Retrace, WaitRetraceStartNeverReturnsAtOnce) {
  VirtualHost host;
  host.SetMicros(FrameStart(5));
  Pc pc(host);
  pc.WaitRetraceStart();
  EXPECT_EQ(host.Micros(), FrameStart(6));
  pc.WaitRetraceStart();
  EXPECT_EQ(host.Micros(), FrameStart(7));
  host.SetMicros(host.Micros() + 100);
  pc.WaitRetraceStart();
  EXPECT_EQ(host.Micros(), FrameStart(8));
}

TEST(Retrace, SeventyFramesASecondOnTheHostClock) {
  VirtualHost host;
  // Five seconds is exactly the start of frame 350, so 70 waits end at frame 420, six seconds.
  host.SetMicros(5'000'000);
  Pc pc(host);
  for (int i = 0; i < 70; ++i) pc.WaitRetraceStart();
  EXPECT_EQ(host.Micros(), 6'000'000);
}

// Finding the frame needs division that rounds down; rounding toward zero would put -1 in frame 0
// instead of frame -1.
TEST(Retrace, TimelineHoldsBeforeZero) {
  VirtualHost host;
  host.SetMicros(-1);  // the last microsecond of frame -1, outside its retrace
  Pc pc(host);
  pc.WaitRetrace();
  EXPECT_EQ(host.Micros(), 0);
}

TEST(Retrace, GuardsDacAndAttributeWrites) {
  VirtualHost host;
  host.SetMicros(FrameStart(2) + 500);
  Pc pc(host);
  pc.SetDacEntry(1, 70, 2, 3);
  EXPECT_EQ(host.Micros(), FrameStart(3));
  uint8_t rgb[768];
  pc.ReadDac(rgb);
  EXPECT_EQ(rgb[3], 70 & 0x3F);  // the DAC keeps 6 bits
  // Moves past the 64 us sync again, so that the palette write has to wait for frame 4.
  host.SetMicros(host.Micros() + 1000);
  const uint8_t table[17] = {};
  pc.SetPaletteRegisters(table);
  EXPECT_EQ(host.Micros(), FrameStart(4));
}

}  // namespace
}  // namespace zentrova::pc
