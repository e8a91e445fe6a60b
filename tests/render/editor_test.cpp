// The picture editor's colour tables, and damaged picture files loaded and saved again.

#include "render/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "render/mixing.h"
#include "render/pictures.h"
#include "render/plot_queue.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::UseDisplay;

// A set written as its square digits, "" for none.
unsigned Set(const std::string& squares) {
  unsigned set = 0;
  for (const char c : squares) set |= 1u << (c - '1');
  return set;
}

TEST(EditorColours, HighlightAddsOrRemovesSquareOne) {
  for (int c = 0; c < 16; ++c) {
    const uint8_t h = TextHighlight(static_cast<uint8_t>(c));
    EXPECT_EQ(TextSetOfColor(h), TextSetOfColor(static_cast<uint8_t>(c)) ^ 1u) << c;
    EXPECT_EQ(TextHighlight(h), c);
  }
  for (int c = 2; c < 256; ++c) {
    const uint8_t h = GraphicsHighlight(static_cast<uint8_t>(c));
    EXPECT_EQ(GraphicsHighlight(h), c);
    // The sets 2..127 pair with their highlighted forms, 128 (the background) with 255.
    if (c <= 127) {
      EXPECT_EQ(h, c + 127);
    }
  }
  EXPECT_EQ(GraphicsHighlight(128), 255);
  EXPECT_EQ(GraphicsHighlight(129), 2) << "snow";
  // Colours the editor's pictures never hold stay as they are.
  EXPECT_EQ(GraphicsHighlight(0), 0);
  for (const int c : {16, 31, 200, 255}) EXPECT_EQ(TextHighlight(static_cast<uint8_t>(c)), c);
}

TEST(EditorColours, ChoiceTablesOfferTheSetsWithoutSquareOne) {
  const std::array<uint8_t, 8> text = {1, 7, 6, 13, 5, 11, 12, 15};
  EXPECT_EQ(kTextPaintColors, text);
  const char* graphics[64] = {
      "",     "7",    "6",    "67",    "5",     "56",    "57",    "567",   "4",     "45",    "46",
      "47",   "456",  "457",  "467",   "4567",  "3",     "34",    "35",    "36",    "37",    "345",
      "346",  "347",  "356",  "357",   "367",   "3456",  "3457",  "3467",  "3567",  "34567", "2",
      "23",   "24",   "25",   "26",    "27",    "234",   "235",   "236",   "237",   "245",   "246",
      "247",  "256",  "257",  "267",   "2345",  "2346",  "2347",  "2356",  "2357",  "2367",  "2456",
      "2457", "2467", "2567", "23456", "23457", "23467", "23567", "24567", "234567"};
  for (int n = 0; n < 64; ++n) {
    EXPECT_EQ(kGraphicsPaintColors[n], GraphicsHighlight(GraphicsColorOfSet(Set(graphics[n]))))
        << n;
  }
  EXPECT_EQ(kGraphicsPaintColors[3], 155);
  EXPECT_EQ(kGraphicsPaintColors[63], 253);
  EXPECT_EQ(kGraphicsPaintColors[1], 134) << "the start colour, {7}";
}

// Damaged pictures: loaded into the editor (at its start and with l) and saved again with s.
class DamagedPictures : public testing::InFreshFolder {};

using Bytes = std::vector<uint8_t>;

void PutBig(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A well-formed picture of the given runs (count 16 bits in text, 32 in mode 13h).
Bytes Picture(bool text, const std::vector<std::pair<uint8_t, uint32_t>>& runs) {
  const uint32_t paletteLength = text ? 68 : 768;
  Bytes b(112 + paletteLength, 0);
  b[0] = 'K', b[1] = 'G', b[2] = 'F';
  for (size_t i = 112; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i % 61);
  for (const auto& [colour, count] : runs) {
    b.push_back(colour);
    for (int i = text ? 1 : 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(count >> (8 * i)));
  }
  PutBig(b, 61, paletteLength);
  PutBig(b, 65, 112);
  PutBig(b, 70, static_cast<uint32_t>(b.size() - 112 - paletteLength));
  PutBig(b, 74, 112 + paletteLength);
  return b;
}

// The cells a saved file's runs give, checked for well-formed runs that cover the surface.
std::vector<uint8_t> DecodeSaved(const Bytes& file, bool text, int cells) {
  const size_t dataOffset = text ? 180 : 880;
  const int runSize = text ? 3 : 5;
  EXPECT_EQ((file.size() - dataOffset) % runSize, 0u);
  std::vector<uint8_t> decoded;
  for (size_t at = dataOffset; at + runSize <= file.size(); at += runSize) {
    uint32_t count = 0;
    for (int i = 1; i < runSize; ++i) count = count << 8 | file[at + i];
    EXPECT_GT(count, 0u) << "a run of nothing at " << at;
    decoded.insert(decoded.end(), std::min<uint32_t>(count, 70000), file[at]);
  }
  EXPECT_EQ(static_cast<int>(decoded.size()), cells);
  return decoded;
}

TEST_F(DamagedPictures, NeverWriteOutsideTheSurfaceOrTheColoursAndSaveAWholePicture) {
  struct Case {
    const char* name;
    bool text;
    Bytes file;
    int first, last;  // the colours the first and the last cell load with; -1: any
  };
  std::vector<Case> cases;
  for (const bool text : {true, false}) {
    const int cells = text ? 2000 : 64000;
    const int none = text ? 0 : 128;  // what the loader's clearing leaves
    const Bytes good = Picture(text, {{3, 700}, {9, static_cast<uint32_t>(cells - 700)}});
    auto with = [&](size_t at, uint32_t v) {
      Bytes b = good;
      PutBig(b, at, v);
      return b;
    };
    const std::vector<Case> ofMode = {
        {"empty", text, {}, none, none},
        {"header cut short", text, Bytes(good.begin(), good.begin() + 70), -1, -1},
        {"palette cut short", text, Bytes(good.begin(), good.begin() + 112 + 30), none, none},
        {"last run cut short", text, Bytes(good.begin(), good.end() - 2), 3, none},
        {"runs overflow the surface", text,
         Picture(text, {{5, text ? 0xFFFFu : 0xFFFFFFFFu}, {6, 40000}, {7, 3}}), 5, 5},
        {"zero-length runs", text, Picture(text, {{5, 0}, {6, 0}, {7, 0}, {8, 10}}), 8, none},
        {"data length past the end", text, with(70, 0xFFFFFFFF), 3, 9},
        {"data offset past the end", text, with(74, 0xFFFFFFFF), none, none},
        {"data offset in the header", text, with(74, 0), -1, -1},
        {"palette offset past the end", text, with(65, 0xFFFFFFFF), 3, 9},
        {"palette offset at the last byte", text, with(65, static_cast<uint32_t>(good.size() - 1)),
         3, 9},
        {"foreign colours", text, Picture(text, {{200, 5}, {255, 70000}}), 200, 255},
    };
    cases.insert(cases.end(), ofMode.begin(), ofMode.end());
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text ? "text: " : "graphics: ") + c.name);
    {
      std::ofstream out(c.text ? "zent16.kgf" : "zent256.kgf", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.file.data()),
                static_cast<std::streamsize>(c.file.size()));
    }
    Machine m;
    UseDisplay(m, c.text);
    State& s = m.state;
    // Guards around what the loader may write: the rest of the text buffer, the last 1536 bytes
    // of the graphics buffer, and the colour tables beside the working ones.
    std::fill(m.pc.TextMemory(), m.pc.TextMemory() + 32768, 0xA5);
    std::fill(m.pc.GraphicsMemory(), m.pc.GraphicsMemory() + 65536, 0xA5);
    s.attributeTable.fill(0x11);
    s.savedAttributeTable.fill(0x22);
    s.savedDac.fill(0x33);
    const auto attributes = s.attributeTable;
    m.host.SetKeys(testing::Typed("l s\x1b"));
    if (c.text) {
      EditTextPicture(s);
    } else {
      EditGraphicsPicture(s);
    }
    const int cells = c.text ? 2000 : 64000;
    for (int i = c.text ? 2 * cells : 0; i < 32768; ++i) ASSERT_EQ(m.pc.TextMemory()[i], 0xA5) << i;
    for (int i = 64000; i < 65536; ++i) ASSERT_EQ(m.pc.GraphicsMemory()[i], 0xA5) << i;
    if (!c.text) {
      EXPECT_EQ(s.attributeTable, attributes);
    }
    for (const uint8_t b : s.savedAttributeTable) ASSERT_EQ(b, 0x22);
    for (const uint8_t b : s.savedDac) ASSERT_EQ(b, 0x33);
    const int first = ReadCell(s, 0);
    const int last = ReadCell(s, static_cast<uint16_t>(cells - 1));
    EXPECT_TRUE(c.first < 0 || first == c.first) << first;
    EXPECT_TRUE(c.last < 0 || last == c.last) << last;

    // What s wrote is the screen the editor left, as a whole picture.
    const Bytes saved = testing::FileBytes(c.text ? "zent16.kgf" : "zent256.kgf");
    ASSERT_GE(saved.size(), c.text ? 183u : 885u);
    const std::vector<uint8_t> decoded = DecodeSaved(saved, c.text, cells);
    for (int i = 0; i < cells && i < static_cast<int>(decoded.size()); ++i) {
      ASSERT_EQ(decoded[i], ReadCell(s, static_cast<uint16_t>(i))) << "cell " << i;
    }
  }
}

}  // namespace
}  // namespace zentrova
