// The terminal's colours: the nearest of its 256 and of its 16.
#include "hosts/terminal/colors.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace zentrova::hosts {
namespace {

int Distance(uint32_t a, uint32_t b) {
  const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

TEST(TerminalColors, PaletteOf256) {
  EXPECT_EQ(Palette256(16), 0x000000u);
  EXPECT_EQ(Palette256(21), 0x0000FFu);
  EXPECT_EQ(Palette256(196), 0xFF0000u);
  EXPECT_EQ(Palette256(231), 0xFFFFFFu);
  EXPECT_EQ(Palette256(232), 0x080808u);
  EXPECT_EQ(Palette256(255), 0xEEEEEEu);
  EXPECT_EQ(Palette256(9), 0xFF5555u);
}

TEST(TerminalColors, NearestOf256IsTheTrueNearest) {
  // Every entry from 16 up stands for itself, and any colour finds the entry a search of all
  // 240 would find (equally near ones may differ).
  for (int i = 16; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Distance(Palette256(Nearest256(Palette256(i))), Palette256(i)), 0);
  }
  std::mt19937 random(12);
  for (int n = 0; n < 20000; ++n) {
    const uint32_t rgb = random() & 0xFFFFFF;
    int best = INT_MAX;
    for (int i = 16; i < 256; ++i) best = std::min(best, Distance(rgb, Palette256(i)));
    ASSERT_EQ(Distance(rgb, Palette256(Nearest256(rgb))), best) << std::hex << rgb;
  }
}

TEST(TerminalColors, VgaColoursReduceToTheBasic16InTheTerminalsOrder) {
  struct Case {
    uint32_t rgb;
    int index;
  } const cases[] = {
      {0x000000, 0},  {0x0000AA, 4},  {0x00AA00, 2}, {0x00AAAA, 6},  {0xAA0000, 1},
      {0xAA00AA, 5},  {0xAA5500, 3},  {0xAAAAAA, 7}, {0x555555, 8},  {0x5555FF, 12},
      {0x55FF55, 10}, {0x55FFFF, 14}, {0xFF5555, 9}, {0xFF55FF, 13}, {0xFFFF55, 11},
      {0xFFFFFF, 15}, {0x0000B0, 4},  // near ones go the same way
      {0xF0F0F0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(Nearest16(c.rgb), c.index);
    EXPECT_EQ(ReduceColor(c.rgb, ColorDepth::k16), static_cast<TermColor>(c.index));
  }
}

TEST(TerminalColors, ReduceByDepth) {
  EXPECT_EQ(ReduceColor(0x123456, ColorDepth::kTrue), kRgbFlag | 0x123456);
  // Black in 24 bits is not palette entry 0: the terminal's entry 0 need not be black.
  EXPECT_NE(ReduceColor(0, ColorDepth::kTrue), TermColor{0});
  EXPECT_EQ(ReduceColor(0x5F87AF, ColorDepth::k256), TermColor{67});
}

}  // namespace
}  // namespace zentrova::hosts
