// The glyph tables: the shapes the text modes paint with, and legible letters and digits.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/fonts.h"
#include "pc/pc.h"

namespace zentrova::pc {
namespace {

struct Table {
  const char* name;
  const uint8_t* glyphs;
  int height;
  std::vector<uint8_t> Glyph(int c) const {
    return {glyphs + c * height, glyphs + (c + 1) * height};
  }
};

const Table kTables[] = {{"8x16", kFont8x16, 16}, {"8x8", kFont8x8, 8}};

TEST(Fonts, BlocksAndShadesFillTheirCellsExactly) {
  for (const Table& t : kTables) {
    const int half = t.height / 2;
    for (int r = 0; r < t.height; ++r) {
      SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(r));
      EXPECT_EQ(t.Glyph(219)[r], 0xFF);
      EXPECT_EQ(t.Glyph(220)[r], r >= half ? 0xFF : 0x00);
      EXPECT_EQ(t.Glyph(223)[r], r < half ? 0xFF : 0x00);
      EXPECT_EQ(t.Glyph(221)[r], 0xF0);
      EXPECT_EQ(t.Glyph(222)[r], 0x0F);
    }
    // The shades get darker: a quarter, a half and three quarters of the pixels.
    for (const auto& [c, lit] : {std::pair{176, 2}, {177, 4}, {178, 6}}) {
      int pixels = 0;
      for (const uint8_t row : t.Glyph(c)) pixels += __builtin_popcount(row);
      EXPECT_EQ(pixels, lit * t.height) << t.name << " " << c;
    }
  }
}

// Box-drawing lines reach the edges of their cells, so that neighbours join.
TEST(Fonts, BoxDrawingJoinsAcrossCells) {
  for (const Table& t : kTables) {
    const auto horizontal = t.Glyph(196), vertical = t.Glyph(179), cross = t.Glyph(206);
    int lineRows = 0;
    for (const uint8_t row : horizontal) lineRows += row == 0xFF;
    EXPECT_EQ(lineRows, 1) << t.name;
    for (const uint8_t row : vertical) EXPECT_EQ(row, vertical[0]) << t.name;
    EXPECT_NE(vertical[0], 0) << t.name;
    // The double cross touches all four edges with two lines each.
    EXPECT_EQ(__builtin_popcount(cross.front()), 2) << t.name;
    EXPECT_EQ(cross.front(), cross.back()) << t.name;
    int edgeRows = 0;
    for (const uint8_t row : cross) edgeRows += (row & 0x81) == 0x81;
    EXPECT_EQ(edgeRows, 2) << t.name;
    // A corner and the straight line continuing it share the line's position.
    EXPECT_EQ(t.Glyph(218).back(), vertical.back()) << t.name;      // top-left corner
    EXPECT_EQ(t.Glyph(201).back(), t.Glyph(186).back()) << t.name;  // double corner
  }
}

TEST(Fonts, LettersAndDigitsAreDrawnAndAllDifferent) {
  std::string characters;
  for (char c = 'A'; c <= 'Z'; ++c) characters += c;
  for (char c = 'a'; c <= 'z'; ++c) characters += c;
  for (char c = '0'; c <= '9'; ++c) characters += c;
  for (const Table& t : kTables) {
    std::set<std::vector<uint8_t>> seen;
    for (const char c : characters) {
      const auto glyph = t.Glyph(static_cast<uint8_t>(c));
      int pixels = 0;
      for (const uint8_t row : glyph) pixels += __builtin_popcount(row);
      EXPECT_GE(pixels, 6) << t.name << " '" << c << "'";
      EXPECT_TRUE(seen.insert(glyph).second) << t.name << " '" << c << "' repeats a glyph";
    }
  }
}

TEST(Fonts, BlanksAreEmpty) {
  for (const Table& t : kTables) {
    for (const int c : {0, 32, 255}) {
      for (const uint8_t row : t.Glyph(c)) EXPECT_EQ(row, 0) << t.name << " " << c;
    }
  }
}

TEST(Cp437, MapsControlAndHighCharactersToTheirGlyphs) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0x01), "\u263A");
  EXPECT_EQ(Cp437ToUtf8(0x0E), "\u266B");
  EXPECT_EQ(Cp437ToUtf8(0x82), "\u00E9");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");
  EXPECT_EQ(Cp437ToUtf8(0xE1), "\u00DF");
}

}  // namespace
}  // namespace zentrova::pc
