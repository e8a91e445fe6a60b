// Backdrop pictures: the KGF files written and read back.

#include "render/pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "render/plot_queue.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::UseDisplay;

// The pictures live in the current directory: each test works in a folder of its own.
class Pictures : public testing::InFreshFolder {
 protected:
  static std::vector<uint8_t> Bytes(const char* name) { return testing::FileBytes(name); }
};

// Big-endian read of up to four bytes: the bytes already read move up as each new one comes in, so
// 07 D0 gives 7 * 256 + 208 = 2000. The index is not checked, which is why the callers first
// assert the size of the file.
uint32_t Big(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
  return v;
}

TEST_F(Pictures, ClearedScreensAreOneRun) {
  Machine m;
  UseDisplay(m, true);
  ClearScreen(m.state);
  SaveTextPicture(m.state);
  std::vector<uint8_t> text = Bytes("zent16.kgf");
  ASSERT_EQ(text.size(), 183u);
  EXPECT_EQ(std::string(text.begin(), text.begin() + 3), "KGF");
  EXPECT_EQ(std::string(text.begin() + 9, text.begin() + 28), "Korvan Graphic File");
  EXPECT_EQ(Big(text, 36, 2), 80u);
  EXPECT_EQ(Big(text, 38, 2), 25u);
  EXPECT_EQ(Big(text, 61, 4), 68u);
  EXPECT_EQ(Big(text, 65, 4), 112u);
  // This field counts the data bytes and the one after it says where they begin: 180 + 3 = 183,
  // the size asserted above.
  EXPECT_EQ(Big(text, 70, 4), 3u);
  EXPECT_EQ(Big(text, 74, 4), 180u);
  // A text run is a value byte and a two-byte count: 07 D0 is 2000, all the cells of 80 x 25.
  EXPECT_EQ(std::vector<uint8_t>(text.begin() + 180, text.end()),
            (std::vector<uint8_t>{0x00, 0x07, 0xD0}));

  UseDisplay(m, false);
  ClearScreen(m.state);
  SaveGraphicsPicture(m.state);
  std::vector<uint8_t> graphics = Bytes("zent256.kgf");
  ASSERT_EQ(graphics.size(), 885u);
  EXPECT_EQ(graphics[35], 0x13);
  EXPECT_EQ(Big(graphics, 70, 4), 5u);
  EXPECT_EQ(Big(graphics, 74, 4), 880u);
  // In 13h the count takes four bytes: 00 00 FA 00 is 64000, the whole surface in background 128.
  EXPECT_EQ(std::vector<uint8_t>(graphics.begin() + 880, graphics.end()),
            (std::vector<uint8_t>{0x80, 0x00, 0x00, 0xFA, 0x00}));
}

TEST_F(Pictures, SavedPictureLoadsBackWithItsColours) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  ClearScreen(s);
  // Every seventh pixel gets a value from 1 to 127, never the background 128, so single pixels
  // alternate with runs of six: i = 7 gives 8, and i = 889 starts again at 1.
  for (int i = 0; i < 64000; i += 7) WriteCell(s, static_cast<uint16_t>(i), 1 + i % 127);
  WriteCell(s, 63999, 5);  // a last pixel unlike the one before it: a run of one
  for (int i = 0; i < 768; ++i) s.palette[i] = static_cast<uint8_t>(i % 64);
  m.pc.WriteDac(s.palette.data());
  SaveGraphicsPicture(s);
  const std::vector<uint8_t> saved = testing::Surface(m);
  const std::vector<uint8_t> file = Bytes("zent256.kgf");
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 5, file.end()),
            (std::vector<uint8_t>{5, 0, 0, 0, 1}));

  // Palette and screen are wiped first, so a match afterwards can only come from the file.
  s.palette.fill(0);
  ClearScreen(s);
  LoadGraphicsPicture(s);
  EXPECT_EQ(testing::Surface(m), saved);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(s.palette[i], i % 64) << i;
}

TEST_F(Pictures, TextPictureOfAnotherSizeFillsCellsInSurfaceOrder) {
  Machine m;
  UseDisplay(m, true);
  State& s = m.state;
  // Saved in 40 x 25: 1000 cells of colour 3.
  s.scene.screenWidth = 40;
  for (int i = 0; i < 1000; ++i) WriteCell(s, static_cast<uint16_t>(i), 3);
  SaveTextPicture(s);
  s.scene.screenWidth = 80;
  LoadTextPicture(s);
  // The 40-column rows are not kept apart: the 1000 cells fill twelve and a half rows of 80, and
  // the rest is background 0.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(ReadCell(s, static_cast<uint16_t>(i)), i < 1000 ? 3 : 0);
}

TEST_F(Pictures, MissingOrDamagedFilesNeverWriteOutsideTheSurfaceOrThePalette) {
  Machine m;
  UseDisplay(m, false);
  State& s = m.state;
  const Palette colours = s.palette;
  LoadGraphicsPicture(s);  // no file: a cleared screen, the colours kept
  EXPECT_EQ(s.palette, colours);
  for (const uint8_t p : testing::Surface(m)) ASSERT_EQ(p, 128);

  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    for (const char* name : {"zent16.kgf", "zent256.kgf"}) {
      // The stream is closed at the end of each pass of this inner loop, so both files are
      // complete on disk before the load below.
      std::ofstream out(name, std::ios::binary);
      // Sizes run from 0 to 2999, so some files end before the 880 bytes that precede the pixel
      // data in a 13h picture and others go on past them.
      const int size = static_cast<int>(random() % 3000);
      for (int i = 0; i < size; ++i) out.put(static_cast<char>(random() & 0xFF));
    }
    UseDisplay(m, round % 2 == 0);
    if (s.TextMode()) {
      LoadTextPicture(s);
    } else {
      LoadGraphicsPicture(s);
    }
    // The sanitizers watch the writes; the text cells beyond the screen stay untouched.
    if (s.TextMode()) {
      for (int i = 2 * 2000; i < 2 * 4000; i += 2) ASSERT_EQ(m.pc.TextMemory()[i], ' ');
    }
  }
}

TEST_F(Pictures, BackdropOnlyWithOneMirrorCellAndFewSquares) {
  struct Case {
    bool text;
    int mirrorsX, visible;
    bool loads;
  } cases[] = {{false, 1, 5, true},
               {false, 1, 6, false},
               {false, 2, 3, false},
               {true, 1, 3, true},
               {true, 1, 4, false}};
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, c.text);
    State& s = m.state;
    s.scene.modeLetter = c.text ? 'D' : 'G';
    for (int i = 0; i < 20; ++i) WriteCell(s, static_cast<uint16_t>(i), 9);
    if (c.text) {
      // The cases share one folder, but each writes its own picture first, so a refused backdrop
      // is never due to an absent file.
      SaveTextPicture(s);
    } else {
      SaveGraphicsPicture(s);
    }
    // With the cells cleared again, a 9 at cell 5 shows that DrawBackdrop loaded the picture.
    ClearScreen(s);
    s.scene.mirrorsX = static_cast<int16_t>(c.mirrorsX);
    s.scene.visibleSquares = static_cast<uint8_t>(c.visible);
    DrawBackdrop(s);
    EXPECT_EQ(ReadCell(s, 5) == 9, c.loads) << c.text << " " << c.mirrorsX << " " << c.visible;
  }
}

}  // namespace
}  // namespace zentrova
