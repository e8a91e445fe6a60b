// The ways of drawing mode 13h in a terminal: which one a terminal gets, and that each draws the
// picture in its place only, as its geometry and glyph say, and takes it away with mode 13h.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/terminal/blitters.h"

namespace zentrova::hosts {
namespace {

// The rows differ only in capabilities. The middle one turns on true colour, synchronized output
// and the kitty keyboard but not kittyGraphics, so it fails if any of those is taken as a sign
// that pictures can be drawn.
TEST(Blitters, ChosenByTheTerminalsCapabilities) {
  TerminalTraits kitty;
  kitty.kittyGraphics = true;
  TerminalTraits everythingButPictures;
  everythingButPictures.depth = ColorDepth::kTrue;
  everythingButPictures.synchronized = true;
  everythingButPictures.kittyKeyboard = true;
  TerminalTraits linuxConsole;
  linuxConsole.depth = ColorDepth::k16;
  struct Case {
    const char* terminal;
    TerminalTraits traits;
    std::string_view blitter;
  } const cases[] = {
      {"kitty graphics", kitty, "kitty graphics picture"},
      {"all but pictures", everythingButPictures, "upper half blocks"},
      {"Linux console", linuxConsole, "upper half blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    EXPECT_EQ(ChooseBlitter(c.traits).name, c.blitter);
  }
  // Whatever a terminal lacks, the last row draws.
  EXPECT_TRUE(Blitters().back().usable(TerminalTraits{}));
}

constexpr TermColor kRed = kRgbFlag | 0xFF0000;

// Mode 13h with DAC entry i + 1 in a colour of its own for pixel (x, y) = (x + 3 y) % 5, the
// border red.
std::unique_ptr<pc::Frame> Mode13h() {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = true;
  frame->mode = 0x13;
  frame->width = 320;
  frame->height = 200;
  frame->dac.fill(0);
  // A DAC entry is three bytes, red first: entry 3 starts at byte 9 and gets red 30. The five reds
  // differ, so a pixel read from the wrong place shows as a wrong colour.
  for (int i = 1; i <= 5; ++i) frame->dac[3 * i] = static_cast<uint8_t>(10 * i);
  frame->dac[3 * 9] = 63;
  // The border's colour goes through attributes[16] to DAC entry 9, which no pixel uses, so red in
  // a cell can only have come from the border.
  frame->attributes[16] = 9;
  // Pixel (0, 0) holds 1, (1, 0) holds 2 and (0, 1) holds 4. A step down adds 3 modulo 5, so two
  // pixels one above the other never share a colour.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      frame->pixels[y * 320 + x] = static_cast<uint8_t>(1 + (x + 3 * y) % 5);
  return frame;
}

TEST(Blitters, EachDrawsMode13hInItsPlaceOnlyAndTakesItAwayAfter) {
  const auto frame = Mode13h();
  auto text = std::make_unique<pc::Frame>();
  text->text[0] = 'A';
  text->text[1] = 0x0F;
  text->dac[3 * 15] = 63;
  text->attributes[15] = 15;
  const CellRect place = FitGraphics(90, 30);
  for (const Blitter& blitter : Blitters()) {
    SCOPED_TRACE(std::string(blitter.name));
    TermScreen cells;
    KittyImage picture;
    std::string overlay;
    // One target serves both ComposeFrame calls, so the text frame has to clear what mode 13h left
    // in it.
    BlitTarget target{cells, picture, overlay};
    ComposeFrame(*frame, {}, ColorDepth::kTrue, blitter, 90, 30, target);
    int glyphs = 0;
    for (int row = 0; row < 30; ++row) {
      for (int column = 0; column < 90; ++column) {
        const TermCell& cell = cells.at(column, row);
        const bool inside = column >= place.column && column < place.column + place.width &&
                            row >= place.row && row < place.row + place.height;
        if (!inside) {
          ASSERT_EQ(cell, (TermCell{U' ', kAnyColor, kRed})) << column << "," << row;
        } else if (blitter.glyph == U'\0') {
          ASSERT_EQ(cell, (TermCell{U' ', kAnyColor, kRgbFlag | 0})) << column << "," << row;
        } else {
          ASSERT_TRUE(cell.glyph == blitter.glyph || cell.glyph == U' ') << column << "," << row;
          // A space passes the check above too, so the glyphs are counted: a place left blank
          // would fail only at that count.
          glyphs += cell.glyph == blitter.glyph;
        }
      }
    }
    // Cursor positions count from 1, hence the 1 added to the zero-based place; rfind from
    // position 0 tests how the overlay begins.
    if (blitter.glyph == U'\0') {
      // The picture, from its place's top left corner.
      EXPECT_EQ(overlay.rfind("\x1b[" + std::to_string(place.row + 1) + ";" +
                                  std::to_string(place.column + 1) + "H\x1b_G",
                              0),
                0u);
    } else {
      EXPECT_GT(glyphs, 0);
      EXPECT_EQ(overlay, "");
    }
    // Emptied so that the checks below see the text frame's output alone: a picture blitter must
    // write something to remove its picture, a cell blitter nothing.
    overlay.clear();
    ComposeFrame(*text, {}, ColorDepth::kTrue, blitter, 90, 30, target);
    EXPECT_FALSE(picture.shown());
    EXPECT_EQ(overlay.empty(), blitter.glyph != U'\0');
    // The 80x25 text is centred in 90x30 cells: (90 - 80) / 2 = 5 columns and (30 - 25) / 2 = 2
    // rows, rounded down.
    EXPECT_EQ(cells.at(5, 2).glyph, U'A');
  }
}

TEST(Blitters, ACellShowsThePixelsItsGeometrySays) {
  const auto frame = Mode13h();
  const TermPalette colors = ReducePalette(*frame, ColorDepth::kTrue);
  for (const Blitter& blitter : Blitters()) {
    if (blitter.pixelsAcross == 0) continue;  // the terminal scales the picture itself
    SCOPED_TRACE(std::string(blitter.name));
    ASSERT_EQ(blitter.glyph, kUpperHalfBlock) << "a glyph this test does not know";
    // One cell for each pixelsAcross x pixelsDown pixels: every pixel shown once.
    const CellRect place{0, 0, 320 / blitter.pixelsAcross, 200 / blitter.pixelsDown};
    TermScreen cells;
    cells.width = place.width;
    cells.height = place.height;
    cells.cells.resize(static_cast<size_t>(place.width) * place.height);
    KittyImage picture;
    std::string overlay;
    BlitTarget target{cells, picture, overlay};
    blitter.draw(*frame, colors, place, target);
    for (int row = 0; row < place.height; ++row) {
      for (int column = 0; column < place.width; ++column) {
        const int x = column * blitter.pixelsAcross;
        const int y = row * blitter.pixelsDown;
        const TermColor top = colors.dac[frame->pixels[y * 320 + x]];
        // With two pixels down, cell (0, 0) takes pixels (0, 0) and (0, 1), entries 1 and 4; with
        // one, top and bottom are the same pixel and a space is expected.
        const TermColor bottom = colors.dac[frame->pixels[(y + blitter.pixelsDown - 1) * 320 + x]];
        const TermCell meant = top == bottom ? TermCell{U' ', kAnyColor, bottom}
                                             : TermCell{kUpperHalfBlock, top, bottom};
        ASSERT_EQ(cells.at(column, row), meant) << column << "," << row;
      }
    }
  }
}

}  // namespace
}  // namespace zentrova::hosts
