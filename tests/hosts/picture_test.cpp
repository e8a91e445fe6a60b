// The picture a VGA monitor shows for a frame: DAC colours, 9-dot cells, blinking, cursor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hosts/shared/picture.h"

namespace zentrova::hosts {
namespace {

// Builds frames by hand and checks the pixels, sizes, border colour and blink timing derived from
// them. The text tests start from TextFrame, a blank white-on-black screen with the cursor off,
// and change a few font, cell or DAC bytes. Render sizes a buffer with PictureSizeOf, lets
// RenderPicture fill it and returns it, so pixel (x, y) of a text screen is at y * 720 + x.
// Colours are 0xFFRRGGBB, with the DAC's 6-bit levels widened to 8 bits.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF0000AA;  // 42 widens to 170

// 80x25 text with entry i of the attribute table showing DAC entry i: 0 black, 1 blue, 15 white.
std::unique_ptr<pc::Frame> TextFrame(int columns = 80, int glyphHeight = 16) {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = false;
  frame->mode = columns == 40 ? 1 : 3;
  frame->width = columns;
  // The screen stays 400 lines tall: 16-line glyphs give 25 rows, 8-line glyphs 50.
  frame->height = 400 / glyphHeight;
  frame->glyphHeight = glyphHeight;
  frame->dac.fill(0);
  // The DAC holds red, green and blue bytes per entry, so this is the blue level of entry 1.
  frame->dac[3 * 1 + 2] = 42;
  for (int c = 0; c < 3; ++c) frame->dac[3 * 15 + c] = 63;
  for (int i = 0; i < 17; ++i) frame->attributes[i] = static_cast<uint8_t>(i);
  frame->font.fill(0);
  // A cell is a character byte, then its attribute: foreground in the low nibble, background above
  // it, blink in bit 7. 0x0F is white on black, not blinking.
  for (size_t i = 0; i < frame->text.size(); i += 2) {
    frame->text[i] = ' ';
    frame->text[i + 1] = 0x0F;
  }
  frame->cursorVisible = false;
  return frame;
}

std::vector<uint32_t> Render(const pc::Frame& frame, BlinkPhase phase = {}) {
  const PictureSize size = PictureSizeOf(frame);
  // The filler matches no colour expected here, so a pixel that was never drawn cannot pass for
  // black or white.
  std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height, 0x12345678);
  RenderPicture(frame, phase, pixels.data(), size.width);
  return pixels;
}

TEST(WindowPicture, SizesOfTheModes) {
  pc::Frame graphics;
  graphics.graphics = true;
  graphics.mode = 0x13;
  graphics.width = 320;
  graphics.height = 200;
  EXPECT_EQ(PictureSizeOf(graphics), (PictureSize{320, 200}));
  // 80 cells of 9 dots make 720. The 40-column screen reaches the same width by doubling each dot.
  EXPECT_EQ(PictureSizeOf(*TextFrame(80, 16)), (PictureSize{720, 400}));
  EXPECT_EQ(PictureSizeOf(*TextFrame(80, 8)), (PictureSize{720, 400}));
  EXPECT_EQ(PictureSizeOf(*TextFrame(40, 16)), (PictureSize{720, 400}));
}

TEST(WindowPicture, Mode13hShowsTheFrameBufferThroughTheDac) {
  pc::Frame frame;
  frame.graphics = true;
  frame.mode = 0x13;
  frame.width = 320;
  frame.height = 200;
  frame.pixels.fill(0);
  frame.pixels[0] = 5;
  frame.pixels[319 + 199 * 320] = 255;
  frame.dac.fill(0);
  // Entry 5 starts at byte 3 * 5 = 15. Widening repeats the top bits: 63 becomes 252 + 3 = 255, 21
  // becomes 84 + 1 = 85 (0x55).
  frame.dac[15] = 63;  // entry 5: 63, 0, 21
  frame.dac[17] = 21;
  frame.dac[765] = 1;  // entry 255: 1, 2, 3 widen to 4, 8, 12
  frame.dac[766] = 2;
  frame.dac[767] = 3;
  const auto pixels = Render(frame);
  EXPECT_EQ(pixels[0], 0xFFFF0055u);
  EXPECT_EQ(pixels[1], kBlack);
  EXPECT_EQ(pixels.back(), 0xFF04080Cu);
}

TEST(WindowPicture, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
  // The cases sit on both sides of the range's ends: 0xC0 to 0xDF repeat the dot, 0xBF and 0xE0 do
  // not.
  const struct {
    uint8_t character;
    bool ninthLit;
  } cases[] = {{0xBF, false}, {0xC0, true},  {0xC4, true},
               {0xDF, true},  {0xE0, false}, {'A', false}};
  for (const auto& c : cases) {
    auto frame = TextFrame();
    frame->font[c.character * 16] = 0x01;  // only the eighth dot of the top line
    frame->text[0] = c.character;
    const auto pixels = Render(*frame);
    SCOPED_TRACE(static_cast<int>(c.character));
    EXPECT_EQ(pixels[6], kBlack);
    EXPECT_EQ(pixels[7], kWhite);
    EXPECT_EQ(pixels[8], c.ninthLit ? kWhite : kBlack);
    EXPECT_EQ(pixels[9], kBlack);  // the next cell
  }
}

TEST(WindowPicture, FortyColumnsAreDoubleWidth) {
  auto frame = TextFrame(40);
  // Bit 7 is the leftmost dot. Cell 1 starts at 1 * 9 * 2 = 18, so the dot covers pixels 18 and
  // 19.
  frame->font['X' * 16 + 1] = 0x80;  // the leftmost dot of line 1
  frame->text[2] = 'X';              // column 1
  const auto pixels = Render(*frame);
  const uint32_t* line = pixels.data() + 720;
  EXPECT_EQ(line[17], kBlack);
  EXPECT_EQ(line[18], kWhite);
  EXPECT_EQ(line[19], kWhite);
  EXPECT_EQ(line[20], kBlack);
}

TEST(WindowPicture, BlinkBitBlinksTheForegroundOrBrightensTheBackground) {
  auto frame = TextFrame();
  frame->font[0xDB * 16] = 0xFF;
  frame->text[0] = 0xDB;
  // With blinking on, 0x9F reads as foreground 15 on background 1. With it off, bit 7 joins the
  // background, which becomes 9.
  frame->text[1] = 0x9F;       // blinking white on blue
  frame->dac[3 * 9 + 1] = 63;  // entry 9: green, the bright background when blinking is off
  EXPECT_EQ(Render(*frame, {true, true})[0], kWhite);
  // The phase's first flag is for the cursor, the second for blinking characters. With the second
  // off, the lit glyph line shows the background.
  EXPECT_EQ(Render(*frame, {true, false})[0], kBlue);
  EXPECT_EQ(Render(*frame, {true, false})[720], kBlue);  // line 1 of the glyph is empty
  frame->blink = false;
  EXPECT_EQ(Render(*frame, {true, false})[0], kWhite);
  EXPECT_EQ(Render(*frame, {true, false})[720], 0xFF00FF00u);
}

TEST(WindowPicture, CursorLinesInTheCellsForeground) {
  for (const int glyphHeight : {16, 8}) {
    auto frame = TextFrame(80, glyphHeight);
    frame->cursorVisible = true;
    frame->cursorColumn = 2;
    frame->cursorRow = 1;
    // Cell 82 is row 1, column 2. Its character is still a space, so only the cursor can put white
    // there.
    frame->text[2 * (80 + 2) + 1] = 0x1F;  // white on blue
    const int top = glyphHeight == 16 ? 13 : 6;
    const int bottom = glyphHeight == 16 ? 14 : 7;
    const auto on = Render(*frame, {true, true});
    const auto off = Render(*frame, {false, true});
    SCOPED_TRACE(glyphHeight);
    for (int line = 0; line < glyphHeight; ++line) {
      // Row 1 starts one glyph height down and column 2 at pixel 18. Pixel at + 8 is the ninth
      // dot, which the cursor lights although a space would leave it dark.
      const size_t at = static_cast<size_t>(glyphHeight + line) * 720 + 2 * 9;
      const bool lit = line >= top && line <= bottom;
      EXPECT_EQ(on[at], lit ? kWhite : kBlue) << line;
      EXPECT_EQ(on[at + 8], lit ? kWhite : kBlue) << line;
      EXPECT_EQ(off[at], kBlue) << line;
    }
  }
}

TEST(WindowPicture, WhatDependsOnTheBlinkPhase) {
  auto frame = TextFrame();
  EXPECT_FALSE(DependsOnBlink(*frame));
  // The cell holds a space, so its look would not change: the blink bit alone is enough.
  frame->text[2 * 100 + 1] = 0x8F;
  EXPECT_TRUE(DependsOnBlink(*frame));
  frame->blink = false;
  EXPECT_FALSE(DependsOnBlink(*frame));
  frame->cursorVisible = true;
  EXPECT_TRUE(DependsOnBlink(*frame));
  frame->cursorRow = 25;  // off the screen
  EXPECT_FALSE(DependsOnBlink(*frame));

  // The cursor changes every 8 refreshes at 70 Hz, blinking characters every 16.
  EXPECT_EQ(BlinkPhaseAt(0), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAt(7 * 1'000'000 / 70 + 1), (BlinkPhase{true, true}));
  // Refresh 8 begins at 114,285.7 us, so 114,286 is the first whole microsecond in it.
  EXPECT_EQ(BlinkPhaseAt(8 * 1'000'000 / 70 + 1), (BlinkPhase{false, true}));
  EXPECT_EQ(BlinkPhaseAt(16 * 1'000'000 / 70 + 1), (BlinkPhase{true, false}));
  EXPECT_EQ(BlinkPhaseAt(24 * 1'000'000 / 70 + 1), (BlinkPhase{false, false}));
  // A sleeping display wakes exactly when the phase changes.
  for (const int64_t t : {int64_t{0}, int64_t{114'285}, int64_t{114'286}, int64_t{5'000'000}}) {
    // From 114,285 the next change is 114,286; from 114,286, already in the new phase, it is
    // 228,572.
    const int64_t next = NextBlinkChange(t);
    EXPECT_GT(next, t);
    EXPECT_NE(BlinkPhaseAt(next), BlinkPhaseAt(next - 1)) << t;
    EXPECT_EQ(BlinkPhaseAt(next - 1), BlinkPhaseAt(t)) << t;
  }
}

TEST(WindowPicture, BorderIsTheDacColourOfTheBorderEntry) {
  auto frame = TextFrame();
  // The border colour comes from entry 16, after the 16 entries for text colours.
  frame->attributes[16] = 1;
  EXPECT_EQ(BorderColor(*frame), kBlue);
  frame->attributes[16] = 15;
  EXPECT_EQ(BorderColor(*frame), kWhite);
}

}  // namespace
}  // namespace zentrova::hosts
