/*
 * Checks the colours held in the state and their way to the adapter. The palette in the state and
 * the DAC are separate copies: randomizing changes the first alone, fading the second alone, and
 * UploadPalette carries the first to the second. Moving between text modes and mode 13h reorders
 * entries and colour bases, driven by the previous and current mode in the scene, and the text
 * mixing tables follow the winter flag. Expected values are worked out beside the code under test,
 * from a table, a rule or a second random source that starts alike.
 */
#include "display/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "display/modes.h"
#include "render/mixing.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Dac;
using testing::Entry;
using testing::Machine;
using testing::RGB;
using testing::Typed;

// Every entry gets a colour of its own, so a conversion that moves the wrong entry shows.
Palette DistinctPalette() {
  Palette p{};
  for (int i = 0; i < 256; ++i) {
    // Red plus 64 times green gives i back, so no two entries are equal; entry 70 is {6, 1, 42}.
    // Components stay below 64, so the DAC returns them unchanged.
    p[3 * i] = static_cast<uint8_t>(i % 64);
    p[3 * i + 1] = static_cast<uint8_t>(i / 64);
    p[3 * i + 2] = static_cast<uint8_t>((i * 7) % 64);
  }
  return p;
}

// ConvertColorSets compares the two modes, so both are set before the call. The adapter's own mode
// is left as it is.
void SwitchLayout(State& s, int from, int to) {
  s.scene.previousVideoMode = static_cast<int16_t>(from);
  s.scene.videoMode = static_cast<int16_t>(to);
  ConvertColorSets(s);
}

TEST(InitialPalette, HoldsTheTableAndBlackAbove129) {
  const Palette p = InitialPalette();
  struct Case {
    int entry;
    RGB rgb;
  };
  for (const Case& c : std::vector<Case>{{0, {10, 40, 30}},
                                         {7, {63, 63, 63}},
                                         {8, {0, 41, 51}},
                                         {64, {0, 33, 63}},
                                         {99, {20, 35, 14}},
                                         {127, {23, 33, 63}},
                                         {128, {16, 27, 40}},
                                         {129, {29, 28, 51}}}) {
    EXPECT_EQ(Entry(p, c.entry), c.rgb) << "entry " << c.entry;
  }
  for (int i = 130; i < 256; ++i) EXPECT_EQ(Entry(p, i), (testing::RGB{0, 0, 0})) << i;
}

// Source and target entries overlap: 6 goes to 17 while 9 goes to 6. The expected colours are
// therefore taken from before, and a copy made in the wrong order would show.
TEST(ConvertColorSets, GraphicsToTextToGraphicsKeepsAllButTheSharedEntries) {
  for (const char winter : {'0', '1'}) {
    SCOPED_TRACE(winter);
    Machine m;
    State& s = m.state;
    s.scene.winter = winter;
    s.palette = DistinctPalette();
    const Palette before = s.palette;

    SwitchLayout(s, 0x13, 3);
    // The text layout: background, sets of two, three and four, margin, squares 6 and 7.
    const std::vector<std::pair<int, int>> textFrom = {
        {0, 128}, {5, 8},   {6, 9},   {7, 10},  {8, 14},  {9, 15},
        {10, 19}, {11, 29}, {12, 30}, {13, 34}, {14, 44}, {15, winter == '1' ? 129 : 64},
        {16, 0},  {17, 6},  {18, 7}};
    for (const auto& [text, graphics] : textFrom) {
      EXPECT_EQ(Entry(s.palette, text), Entry(before, graphics)) << "text entry " << text;
    }
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Entry(s.palette, i), Entry(before, i));
    EXPECT_EQ(s.squares[1].colorBase, 16);
    EXPECT_EQ(s.squares[3].colorBase, 48);
    EXPECT_EQ(s.squares[4].colorBase, 520);

    SwitchLayout(s, 3, 0x13);
    const std::vector<std::pair<int, int>> changed = {{5, 8},  {11, 29}, {12, 30}, {13, 34},
                                                      {16, 0}, {17, 6},  {18, 7}};
    // source[i] is the entry whose old colour entry i holds after the round trip, i itself unless
    // listed. Entry 16 took the colour of 0 for the text layout and keeps it after 0 has been
    // refilled from it.
    std::array<int, 256> source{};
    for (int i = 0; i < 256; ++i) source[i] = i;
    for (const auto& [entry, from] : changed) source[entry] = from;
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Entry(s.palette, i), Entry(before, source[i])) << i;
    EXPECT_EQ(s.squares[1].colorBase, 130);
    EXPECT_EQ(s.squares[2].colorBase, 260);
    EXPECT_EQ(s.squares[3].colorBase, 390);
  }
}

TEST(ConvertColorSets, SameKindOfModeConvertsNothing) {
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{3, 1}, {1, 3}, {0x13, 0x13}}) {
    Machine m;
    m.state.palette = DistinctPalette();
    const auto bases = m.state.squares;
    SwitchLayout(m.state, from, to);
    EXPECT_EQ(m.state.palette, DistinctPalette()) << from << " -> " << to;
    for (int i = 0; i < kSquareCount; ++i)
      EXPECT_EQ(m.state.squares[i].colorBase, bases[i].colorBase);
  }
}

// The text tables from the mixing rule, with snow read as no square and colour 0 standing for
// all four squares in winter.
struct TextTables {
  // Indexed by (square - 1) * 16 + colour: cover gives the colour once the square is drawn on it,
  // uncover the colour once the square is taken away.
  std::array<uint8_t, 64> cover{}, uncover{};
};
TextTables TextTablesByRule(bool winter) {
  // Colour c stands for kSets[c] (bit k-1 for square k).
  static constexpr unsigned kSets[16] = {0b0000, 0b0001, 0b0010, 0b0100, 0b1000, 0b0011,
                                         0b0101, 0b1001, 0b0110, 0b1010, 0b1100, 0b0111,
                                         0b1011, 0b1101, 0b1110, 0b1111};
  // Finds the colour that stands for a set. kSets lists all 16 subsets of four squares, so the -1
  // is not reached. In winter the full set is answered first, as 0, because 15 then means snow.
  auto colour = [&](unsigned set) {
    if (winter && set == 0b1111) return 0;
    for (int c = 0; c < 16; ++c) {
      if (kSets[c] == set) return c;
    }
    return -1;
  };
  TextTables t;
  for (int sq = 1; sq <= 4; ++sq) {
    const unsigned bit = 1u << (sq - 1);
    for (int c = 0; c < 16; ++c) {
      // Square 2 on colour 1 gives 0b0001 | 0b0010 = 0b0011, colour 5; taking square 2 off colour
      // 5 gives 1 again.
      unsigned covered = kSets[c];
      unsigned uncovered = kSets[c];
      if (winter && c == 15) covered = uncovered = 0;  // snow
      // In winter 0 reads two ways. Covering starts from the empty set, so square 1 on 0 gives 1;
      // uncovering starts from all four, so taking square 1 off 0 leaves 0b1110, colour 14.
      if (winter && c == 0) uncovered = 0b1111;        // all four squares
      t.cover[(sq - 1) * 16 + c] = static_cast<uint8_t>(colour(covered | bit));
      // A square that the colour does not contain cannot be removed and yields 0.
      t.uncover[(sq - 1) * 16 + c] =
          static_cast<uint8_t>((uncovered & bit) ? colour(uncovered & ~bit) : 0);
    }
  }
  return t;
}

TEST(SetWinterTables, SwitchesTheTextTablesBetweenTheirTwoForms) {
  Machine m;
  State& s = m.state;
  const MixingTables built = s.mix;
  s.scene.videoMode = 3;
  for (const char winter : {'1', '0', '1'}) {
    s.scene.winter = winter;
    SetWinterTables(s);
    const TextTables expected = TextTablesByRule(winter == '1');
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(s.mix.textCover[i], expected.cover[i]) << winter << " cover " << i;
      EXPECT_EQ(s.mix.textUncover[i], expected.uncover[i]) << winter << " uncover " << i;
    }
    EXPECT_EQ(s.mix.graphicsCover, built.graphicsCover);
    EXPECT_EQ(s.mix.graphicsUncover, built.graphicsUncover);
  }
}

TEST(SetWinterTables, LeavesTheTablesAloneInMode13h) {
  Machine m;
  const MixingTables built = m.state.mix;
  m.state.scene.winter = '1';
  SetWinterTables(m.state);
  EXPECT_EQ(m.state.mix.textCover, built.textCover);
  EXPECT_EQ(m.state.mix.textUncover, built.textUncover);
}

TEST(RandomizeColors, ThreeDrawsAnEntryForEntries0To129) {
  pc::PcConfig seeded;
  seeded.seed = 1234;
  testing::VirtualHost refHost;
  pc::Pc ref(refHost, seeded);
  ref.SeedRandom(0);
  testing::VirtualHost host;
  pc::Pc machine(host, seeded);
  machine.SeedRandom(0);
  State s(machine);
  // No draw gives 77, since the scaled values stay below 64; an untouched component is thus told
  // from a drawn one.
  s.palette.fill(77);

  RandomizeColors(s);
  for (int i = 0; i < 390; ++i) {
    // ref makes the same draws in step, one for each of the 130 * 3 = 390 components in storage
    // order. A draw of 16384 becomes 16384 * 64 / 32768 = 32.
    EXPECT_EQ(s.palette[i], ref.Random() * 64 / 32768) << "component " << i;
  }
  for (int i = 390; i < 768; ++i) EXPECT_EQ(s.palette[i], 77) << i;
  EXPECT_EQ(machine.Random(), ref.Random());  // no draw more, no draw less
  EXPECT_EQ(Dac(machine)[0], 0) << "RandomizeColors uploads nothing";
}

TEST(DefaultColors, FixedTextColoursOnlyInTextModes) {
  struct Case {
    int videoMode;
    uint8_t random;
  };
  for (const Case& c : {Case{0x13, 0}, Case{0x13, 1}, Case{3, 0}, Case{1, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.videoMode << "/" << int{c.random});
    Machine m;
    State& s = m.state;
    s.scene.videoMode = static_cast<int16_t>(c.videoMode);
    s.scene.startupRandomColors = c.random;
    s.palette = DistinctPalette();
    Palette expected = DistinctPalette();
    if (c.random) {
      pc::Pc twin(m.host);  // the same random source, from the same start
      for (int i = 0; i < 390; ++i) expected[i] = static_cast<uint8_t>(twin.Random() * 64 / 32768);
    }
    if (c.videoMode != 0x13) {
      const uint8_t fixed[17][3] = {
          {0, 0, 28},   {58, 32, 24}, {33, 24, 32}, {0, 36, 55},  {2, 38, 15},  {46, 30, 32},
          {8, 43, 32},  {39, 31, 12}, {42, 25, 30}, {28, 30, 36}, {22, 36, 34}, {55, 19, 30},
          {29, 55, 30}, {25, 32, 29}, {55, 30, 55}, {55, 55, 55}, {0, 0, 28}};
      // Applied after the random colours, so in text modes entries 0 to 16 are fixed even when 17
      // to 129 were drawn.
      for (int i = 0; i < 17; ++i) {
        for (int k = 0; k < 3; ++k) expected[3 * i + k] = fixed[i][k];
      }
    }
    DefaultColors(s);
    EXPECT_EQ(s.palette, expected);
    EXPECT_EQ(Dac(m.pc), expected);
  }
}

TEST(FadeOut, SixtyFourFramesOnTheRetraceTimelineThenBlack) {
  // The 3 ms pause after each step falls inside the frame, so the next step waits for the
  // next retrace: 63 frame periods after the first retrace, the last 3 ms and the closing 20 ms.
  struct Case {
    int64_t start;
    int64_t end;
  };
  // At 70 frames a second, 63 frames take 900000 microseconds. From 5000 the first retrace met is
  // the one at 14286, so the last step falls on 64 / 70 s = 914286.
  for (const Case& c : {Case{0, 900000 + 3000 + 20000},        // starts inside retrace 0
                        Case{5000, 914286 + 3000 + 20000}}) {  // waits for retrace 1 first
    Machine m;
    State& s = m.state;
    s.palette.fill(63);
    UploadPalette(s);
    m.host.SetMicros(c.start);
    FadeOut(s);
    EXPECT_EQ(m.host.Micros(), c.end) << "from " << c.start;
    EXPECT_EQ(Dac(m.pc), Palette{});
    EXPECT_EQ(s.palette[0], 63) << "the palette is not touched";
  }
}

TEST(FadeOut, LowersEachComponentOneStepAFrame) {
  // A host that records the DAC at every wait: after step n a component v shows max(v - n, 0).
  struct Recorder : testing::VirtualHost {
    std::vector<uint8_t> red;
    std::unique_ptr<pc::Frame> frame = std::make_unique<pc::Frame>();
    bool WaitUntil(pc::Pc& pc, int64_t micros) override {
      // Taken before the wait is passed on, so it shows the DAC as the last step left it.
      pc.Snapshot(*frame);  // what the monitor shows while the PC waits
      red.push_back(frame->dac[3 * 5]);
      return testing::VirtualHost::WaitUntil(pc, micros);
    }
  } host;
  pc::Pc machine(host);
  State s(machine);
  s.palette.fill(0);
  s.palette[3 * 5] = 40;
  UploadPalette(s);
  FadeOut(s);
  // Each step ends with its 3 ms sleep and then waits for the next retrace.
  std::vector<uint8_t> afterSleeps;
  // Waits alternate between the sleep and the retrace, so those at even indexes follow the steps.
  // The first already comes after step 1 and shows 39; from step 40 on the value is 0.
  for (size_t i = 0; i < host.red.size(); i += 2) afterSleeps.push_back(host.red[i]);
  ASSERT_GE(afterSleeps.size(), 64u);
  for (int n = 1; n <= 64; ++n) EXPECT_EQ(afterSleeps[n - 1], std::max(40 - n, 0)) << n;
}

TEST(BlackOutAndSaves, AdapterColoursComeBackAsFound) {
  Machine m;
  State& s = m.state;
  const Palette found = Dac(m.pc);
  uint8_t attributes[17];
  m.pc.GetPaletteRegisters(attributes);
  // Both saves must come before the first change to the adapter, as the restores at the end bring
  // back what was found here.
  SaveDac(s);
  SaveAttributePalette(s);

  UploadPalette(s);
  EXPECT_EQ(Dac(m.pc), s.palette);
  for (int i = 0; i < 17; ++i) s.attributeTable[i] = static_cast<uint8_t>(i);
  ApplyAttributePalette(s);
  uint8_t applied[17];
  m.pc.GetPaletteRegisters(applied);
  EXPECT_EQ(applied[6], 6);
  BlackOut(s);
  EXPECT_EQ(Dac(m.pc), Palette{});

  RestoreAttributePalette(s);
  RestoreDac(s);
  EXPECT_EQ(Dac(m.pc), found);
  uint8_t restored[17];
  m.pc.GetPaletteRegisters(restored);
  EXPECT_TRUE(std::equal(restored, restored + 17, attributes));
}

}  // namespace
}  // namespace zentrova
