#include "display/color_slots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/palette.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Dac;
using testing::Entry;
using testing::Machine;
using testing::RGB;
using testing::Typed;

// The colour depends on i % 64, so entries 64 apart are equal: 6 and 70 are both {6, 57, 42}. It
// differs from what SlotText holds for the same entry in at least one component, so a test can
// tell an entry that was read from one that kept its colour. Where i % 64 is 31 or 63 the greens
// agree, but the blues do not.
Palette DistinctPalette() {
  Palette p{};
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i % 64);
    p[3 * i + 1] = static_cast<uint8_t>(63 - i % 64);
    p[3 * i + 2] = static_cast<uint8_t>((i * 7) % 64);
  }
  return p;
}

// A machine whose data folder is a fresh empty folder of its own.
struct SlotMachine : Machine {
  std::filesystem::path file;
  SlotMachine() {
    state.run.dataFolder = testing::FreshFolder("data");
    file = state.run.dataFolder / "zentrova.vga";
  }
  void UseText() {
    state.scene.videoMode = 3;
    for (int i = 1; i < 4; ++i) state.squares[i].colorBase = static_cast<int16_t>(16 * i);
  }
  std::string Bytes() const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const std::string& bytes) const { std::ofstream(file, std::ios::binary) << bytes; }
  void Save(const std::string& slot) {
    host.SetKeys(Typed(slot));
    SaveColorSlot(state);
  }
  bool Load(const std::string& slot) {
    host.SetKeys(Typed(slot));
    return LoadColorSlot(state, false);
  }
};

// A slot whose entry k holds (k % 64, (k + 1) % 64, (k + 2) % 64).
std::string SlotText() {
  std::string text;
  char line[32];
  for (int k = 0; k < 130; ++k) {
    // The widths add up to 16 bytes a line as long as k stays below 1000 and the colours below
    // 100. Tests replace line k at byte 16 * k, so this length must hold.
    std::snprintf(line, sizeof line, "%3d.  %2d %2d %2d\r\n", k, k % 64, (k + 1) % 64,
                  (k + 2) % 64);
    text += line;
  }
  return text;
}

TEST(ScanColorSlotLine, ReadsAsTheLineFormatWouldScan) {
  struct Case {
    std::string line;
    std::optional<RGB> rgb;
  };
  // A width limit ends a number without a blank: in "100 2 3" the characters 10 are red, the
  // left-over 0 is green, 2 is blue and the 3 is not read. The case with a NUL byte gives its
  // length because a string built from the bare literal would stop at that byte.
  const std::vector<Case> cases = {
      {"  8.   0 41 51\r\n", RGB{0, 41, 51}},
      {"129.  63 63 63\r\n", RGB{63, 63, 63}},
      {"5.1 2 3", RGB{1, 2, 3}},               // blanks match any run, also none
      {"  1.\t7\n8\r\n9    ", RGB{7, 8, 9}},   // any white space between the numbers
      {"  1.  -5 +6 99\r\n", RGB{-5, 6, 99}},  // signs scan; nothing checks the range
      {"  1.  100 2 3\r\n", RGB{10, 0, 2}},    // a colour number is at most 2 characters
      {"  1.  12 34\r\n", std::nullopt},       // too few numbers
      {"1234.  1  2  3\r\n", std::nullopt},    // the first number is at most 3 characters
      {"  1 .  1  2  3\r\n", std::nullopt},    // the '.' must follow the number at once
      {"  1,  1  2  3\r\n", std::nullopt},
      {"   .  1  2  3\r\n", std::nullopt},
      {"  1.  1  - 3\r\n", std::nullopt},  // a sign alone is no number
      {"  1.  1 x2  3\r\n", std::nullopt},
      {std::string("  1.  1\0 2  3\r\n", 16), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanColorSlotLine(c.line), c.rgb) << c.line;
}

TEST(SaveColorSlot, WritesEntries0To129InTheLineFormat) {
  SlotMachine m;
  m.state.palette = InitialPalette();
  m.state.palette[3 * 9 + 1] = 95;  // two digits: written as it is
  m.state.palette[3 * 10] = 200;    // three digits would break the line: its low 6 bits
  m.Save("000");
  const std::string bytes = m.Bytes();
  ASSERT_EQ(bytes.size(), 2080u);
  EXPECT_EQ(bytes.substr(0, 16), "  0.  10 40 30\r\n");
  EXPECT_EQ(bytes.substr(8 * 16, 16), "  8.   0 41 51\r\n");
  EXPECT_EQ(bytes.substr(9 * 16, 16), "  9.   0 95 63\r\n");
  EXPECT_EQ(bytes.substr(10 * 16, 16), " 10.   8  0 31\r\n");
  EXPECT_EQ(bytes.substr(129 * 16, 16), "129.  29 28 51\r\n");
  EXPECT_EQ(m.state.scene.colorSlot, 0);
}

// Slots lie without gaps, so a save is accepted for a slot already in the file or for the one
// right after the last. With one slot in the file, 2 would leave a hole and is refused, 1 appends
// at byte 2080, and the second save of 0 rewrites bytes 0 to 2079. The steps share one file, so
// their order matters.
TEST(SaveColorSlot, AppendsAtTheEndOverwritesInsideAndRefusesBeyond) {
  struct Step {
    std::string slot;
    size_t length;  // of the file afterwards
  };
  SlotMachine m;
  const Palette shown = Dac(m.pc);
  const Palette first = InitialPalette();
  Palette second = first;
  second[0] = 1;
  for (const Step& step : std::vector<Step>{{"000", 2080},
                                            {"002", 2080},  // no slot 1 yet
                                            {"999", 2080},
                                            {"001", 4160},
                                            {"000", 4160}}) {
    m.state.palette = step.slot == "001" ? second : first;
    m.Save(step.slot);
    EXPECT_EQ(m.Bytes().size(), step.length) << step.slot;
  }
  // Slot 1 was saved from second, whose first red is 1 instead of 10; it must still be there after
  // slot 0 was rewritten.
  EXPECT_EQ(m.Bytes().substr(2080, 16), "  0.   1 40 30\r\n");
  EXPECT_EQ(Dac(m.pc), shown) << "a save uploads nothing";
}

TEST(SaveColorSlot, WithNoFileAnd999CreatesAnEmptyFile) {
  SlotMachine m;
  m.Save("999");
  EXPECT_TRUE(std::filesystem::exists(m.file));
  EXPECT_EQ(m.Bytes().size(), 0u);
  EXPECT_EQ(m.state.scene.colorSlot, 999);
}

// 2180 bytes hold 2180 / 2080 = 1 whole slot, so the next slot is number 1 and starts at byte
// 2080, not at the end of the file. The save covers the 100 stray bytes and the file becomes
// exactly two slots long.
TEST(SaveColorSlot, ATailShorterThanASlotIsOverwrittenBySlotCount) {
  SlotMachine m;
  m.Write(SlotText() + std::string(100, 'x'));
  m.state.palette = InitialPalette();
  EXPECT_FALSE(m.Load("001")) << "the tail is no slot";
  m.Save("001");
  const std::string bytes = m.Bytes();
  ASSERT_EQ(bytes.size(), 4160u);
  EXPECT_EQ(bytes.substr(0, 2080), SlotText());
  EXPECT_EQ(bytes.substr(2080, 16), "  0.  10 40 30\r\n");
}

TEST(LoadColorSlot, ReadsTheSlotAndUploads) {
  SlotMachine m;
  // Slot 0 is blank and has no line that scans, so the colours can only come from the second slot;
  // reading from the wrong offset would show.
  m.Write(std::string(2080, ' ') + SlotText());
  m.state.palette = DistinctPalette();
  ASSERT_TRUE(m.Load("001"));
  Palette expected = DistinctPalette();
  for (int k = 0; k < 130; ++k) {
    expected[3 * k] = static_cast<uint8_t>(k % 64);
    expected[3 * k + 1] = static_cast<uint8_t>((k + 1) % 64);
    expected[3 * k + 2] = static_cast<uint8_t>((k + 2) % 64);
  }
  EXPECT_EQ(m.state.palette, expected) << "entries 130..255 keep their colours";
  EXPECT_EQ(Dac(m.pc), expected);
  EXPECT_EQ(m.state.scene.colorSlot, 1);
}

TEST(LoadColorSlot, BadLinesLeaveTheirEntriesAndNothingReachesPastThePalette) {
  SlotMachine m;
  std::string slot = SlotText();
  slot.replace(3 * 16, 16, "garbage garbage\n");
  // Stored as read, the low 8 bits; "-56" is read as "-5", at most 2 characters.
  slot.replace(4 * 16, 16, "  4.  99 -1 -56\n");
  // Each replacement is 16 bytes long, so the other lines stay in place. This one has two numbers:
  // a scan that ran past its line end would take the 6 of the next line as blue and set the entry.
  slot.replace(5 * 16, 16, "  5.  1 2     \r\n");
  m.Write(slot);
  m.state.palette = DistinctPalette();
  ASSERT_TRUE(m.Load("000"));
  EXPECT_EQ(Entry(m.state.palette, 2), (RGB{2, 3, 4}));
  EXPECT_EQ(Entry(m.state.palette, 3), Entry(DistinctPalette(), 3));
  EXPECT_EQ(Entry(m.state.palette, 4), (RGB{99, 255, 251}));
  EXPECT_EQ(Entry(m.state.palette, 5), Entry(DistinctPalette(), 5));
  EXPECT_EQ(Entry(m.state.palette, 6), (RGB{6, 7, 8}));
  // The palette keeps whole bytes and the DAC takes the low 6 bits: 99, 255 and 251 show as 35, 63
  // and 59.
  EXPECT_EQ(Entry(Dac(m.pc), 4), (RGB{99 & 63, 255 & 63, 251 & 63}));
}

// A slot is read line by line: line ends that lost their carriage returns, or a line of any
// length, never shift the entries after them. (A file of line feeds alone is shorter than a slot,
// so it is the start-up load that reads it.)
TEST(LoadColorSlot, LinesAreTakenAsTheyComeWhateverTheirLength) {
  // 130 lines of 15 bytes are 1950, less than the 2080 that the interactive form needs to count a
  // slot.
  auto lineFeedsOnly = [](std::string text) {
    std::string out;
    for (const char c : text) {
      if (c != '\r') out += c;
    }
    return out;
  };
  std::string longLine = SlotText();
  // No '.' follows the first three digits, so the line sets nothing, and all 302 bytes must be
  // consumed before entry 4 is read.
  longLine.replace(3 * 16, 16, std::string(300, '7') + "\r\n");
  struct Case {
    const char* what;
    std::string file;
    int skipped;  // the entry that keeps its colour, -1 for none
  };
  const Case cases[] = {
      {"as written", SlotText(), -1},
      {"line feeds only", lineFeedsOnly(SlotText()), -1},
      {"a 302-byte line", longLine, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlotMachine m;
    m.Write(c.file);
    m.state.palette = DistinctPalette();
    ASSERT_TRUE(LoadColorSlot(m.state, true));
    for (int k = 0; k < 130; ++k) {
      const RGB expected =
          k == c.skipped ? Entry(DistinctPalette(), k) : RGB{k % 64, (k + 1) % 64, (k + 2) % 64};
      ASSERT_EQ(Entry(m.state.palette, k), expected) << "entry " << k;
    }
    EXPECT_EQ(Entry(m.state.palette, 130), Entry(DistinctPalette(), 130));
  }
}

TEST(LoadColorSlot, StartUpFormReadsWhatThereIsWithoutAsking) {
  struct Case {
    std::string file;  // "-" for none
    int16_t slot;
    bool loaded;
    int lastEntryRead;  // entries up to this one come from the file, -1 for none
  };
  const std::string slot = SlotText();
  const std::vector<Case> cases = {
      {slot, 0, true, 129},
      {"-", 0, false, -1},
      {slot, 5, true, -1},                  // beyond the end: reads nothing, still true
      {slot, -1, false, -1},                // names no slot
      {slot.substr(0, 1000), 0, true, 61},  // 62 whole lines, then " 62.  62"
      {slot.substr(0, 1005), 0, true, 61},  // " 62.  62 63  ": no blue yet
      {slot.substr(0, 1006), 0, true, 62},  // " 62.  62 63  0": a line needs no line end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file.size() << " bytes, slot " << c.slot);
    SlotMachine m;
    if (c.file != "-") m.Write(c.file);
    m.state.scene.colorSlot = c.slot;
    m.state.palette = DistinctPalette();
    m.host.SetKeys(Typed("000"));
    EXPECT_EQ(LoadColorSlot(m.state, true), c.loaded);
    EXPECT_EQ(m.host.KeysLeft(), 3u) << "no slot number is asked for";
    for (int k = 0; k < 256; ++k) {
      const RGB expected = k <= c.lastEntryRead ? RGB{k % 64, (k + 1) % 64, (k + 2) % 64}
                                                : Entry(DistinctPalette(), k);
      ASSERT_EQ(Entry(m.state.palette, k), expected) << "entry " << k;
    }
    EXPECT_EQ(Dac(m.pc), m.state.palette) << "uploaded either way";
  }
}

TEST(LoadColorSlot, InteractiveFormRefusesMissingFilesAndSlots) {
  struct Case {
    std::string file;
    std::string keys;
    size_t keysLeft;
  };
  for (const Case& c : std::vector<Case>{{"-", "000", 3},  // no file: no slot number asked
                                         {"", "000", 0},
                                         {std::string(2079, ' '), "000", 0},
                                         {SlotText(), "001", 0}}) {
    SlotMachine m;
    if (c.file != "-") m.Write(c.file);
    m.state.palette = DistinctPalette();
    m.host.SetKeys(Typed(c.keys));
    EXPECT_FALSE(LoadColorSlot(m.state, false));
    EXPECT_EQ(m.host.KeysLeft(), c.keysLeft);
    EXPECT_EQ(m.state.palette, DistinctPalette());
    // The test uploads nothing itself, so the DAC shows that a refused load uploads the unchanged
    // palette too.
    EXPECT_EQ(Dac(m.pc), DistinctPalette());
  }
}

TEST(ColorSlots, TextModeSavesTheGraphicsLayoutAndLoadsItBack) {
  for (const char winter : {'0', '1'}) {
    SCOPED_TRACE(winter);
    SlotMachine m;
    m.UseText();
    m.state.scene.winter = winter;
    m.state.palette = DistinctPalette();
    const Palette text = m.state.palette;
    m.Save("000");
    const std::string bytes = m.Bytes();
    ASSERT_EQ(bytes.size(), 2080u);
    // Text entry 5, the pair {1,2}, is entry 8 in the file.
    char line[40];
    std::snprintf(line, sizeof line, "  8.  %2d %2d %2d\r\n", text[15], text[16], text[17]);
    EXPECT_EQ(bytes.substr(8 * 16, 16), line);

    m.state.palette.fill(0);
    ASSERT_TRUE(m.Load("000"));
    for (int k = 0; k <= 18; ++k) EXPECT_EQ(Entry(m.state.palette, k), Entry(text, k)) << k;

    // The same slot in mode 13h: the text colours sit at their mode-13h entries.
    SlotMachine g;
    g.Write(bytes);
    g.state.palette.fill(0);
    ASSERT_TRUE(g.Load("000"));
    // Pairs of mode 13h entry and text entry. Text colour 15 goes to 129 in winter and to 64
    // otherwise. g leaves its own winter flag alone, since a load in mode 13h takes the entries as
    // they lie in the file.
    const std::vector<std::pair<int, int>> rows = {{128, 0},
                                                   {0, 16},
                                                   {8, 5},
                                                   {9, 6},
                                                   {10, 7},
                                                   {14, 8},
                                                   {15, 9},
                                                   {19, 10},
                                                   {29, 11},
                                                   {30, 12},
                                                   {34, 13},
                                                   {44, 14},
                                                   {winter == '1' ? 129 : 64, 15}};
    for (const auto& [graphics, textEntry] : rows) {
      EXPECT_EQ(Entry(g.state.palette, graphics), Entry(text, textEntry)) << graphics;
    }
  }
}

TEST(ColorSlotCommand, DefaultsOnlyInTextModes) {
  for (const bool text : {false, true}) {
    SlotMachine m;
    if (text) m.UseText();
    m.state.palette = DistinctPalette();
    m.host.SetKeys(Typed("d"));
    ColorSlotCommand(m.state);
    EXPECT_EQ(m.state.palette == DistinctPalette(), !text);
    if (text) {
      EXPECT_EQ(Entry(m.state.palette, 1), (RGB{58, 32, 24}));
      EXPECT_EQ(Dac(m.pc), m.state.palette);
    }
  }
}

TEST(ColorSlotCommand, SaveAndLoadBySecondKey) {
  SlotMachine m;
  m.state.palette = InitialPalette();
  m.host.SetKeys(Typed("s042"));
  ColorSlotCommand(m.state);
  // The refused save may leave an empty file, so the check is for content, not for existence.
  EXPECT_FALSE(std::filesystem::exists(m.file) && m.Bytes().size() > 0) << "slot 42 of none";
  m.host.SetKeys(Typed("S000"));
  ColorSlotCommand(m.state);
  EXPECT_EQ(m.Bytes().size(), 2080u);
  m.state.palette = DistinctPalette();
  m.host.SetKeys(Typed("l000"));
  ColorSlotCommand(m.state);
  EXPECT_EQ(Entry(m.state.palette, 129), Entry(InitialPalette(), 129));
  for (const std::string ignored : {"W", "R", "Q"}) {
    m.host.SetKeys(Typed(ignored + "000"));
    ColorSlotCommand(m.state);
    // An unknown second key ends the command before a slot number is read, so the three digits
    // stay queued.
    EXPECT_EQ(m.host.KeysLeft(), 3u) << ignored;
  }
}

}  // namespace
}  // namespace zentrova
