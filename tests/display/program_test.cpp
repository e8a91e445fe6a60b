// The colour and display commands as a user sees them: whole runs on the headless host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "display/palette.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::RunProgram;
using RGB = std::array<int, 3>;

// Runs the whole program on a fixed seed with scripted keys, then checks the frames which the snap
// steps stored by name. DacEntry and InitialDac bring palette data into a form EXPECT_EQ can
// compare, and Count tallies the pixels holding one colour number. Where a test takes several
// snapshots they come from the same run, so the keys between them account for the difference.
RGB DacEntry(const pc::Frame& f, int i) {
  return {f.dac[3 * i], f.dac[3 * i + 1], f.dac[3 * i + 2]};
}

// Copies the palette into the array type of Frame::dac, so that all 768 bytes compare in one step.
std::array<uint8_t, 768> InitialDac() {
  const Palette p = InitialPalette();
  std::array<uint8_t, 768> dac{};
  std::copy(p.begin(), p.end(), dac.begin());
  return dac;
}

size_t Count(const pc::Frame& f, uint8_t colour) {
  return static_cast<size_t>(std::count(f.pixels.begin(), f.pixels.end(), colour));
}

TEST(ColourProgram, TheFirstSceneShowsTheInitialPalette) {
  auto run = RunProgram({"--seed", "3", "--keys", "snap:a esc"});
  const pc::Frame& a = run->snaps.at("a");
  EXPECT_EQ(a.mode, 0x13);
  EXPECT_EQ(a.dac, InitialDac());
  EXPECT_GT(Count(a, 128), 0u) << "background";
  EXPECT_GT(Count(a, 1), 0u) << "square 1";
}

TEST(ColourProgram, AltORaisesTheRedOfThePairOneTwo) {
  struct Case {
    std::string mode;  // system option, or none
    // The palette entry expected to change: 8 without an option, 5 with vsD.
    int entry;         // of the set {1,2}
  };
  for (const Case& c : {Case{"", 8}, Case{"vsD", 5}}) {
    SCOPED_TRACE(c.mode);
    std::vector<std::string> args = {"--seed", "4", "--keys",
                                     "snap:a alt+o 2 1 2 4 4 4 enter enter snap:b esc"};
    if (!c.mode.empty()) args.push_back(c.mode);
    auto run = RunProgram(args);
    RGB expected = DacEntry(run->snaps.at("a"), c.entry);
    // Red wraps within the DAC's range 0 to 63: 10 becomes 13, but 62 becomes 1. Green and blue
    // stay as they were.
    expected[0] = (expected[0] + 3) % 64;
    EXPECT_EQ(DacEntry(run->snaps.at("b"), c.entry), expected);
    for (int i = 0; i < 256; ++i) {
      if (i == c.entry) continue;
      EXPECT_EQ(DacEntry(run->snaps.at("b"), i), DacEntry(run->snaps.at("a"), i));
    }
  }
}

TEST(ColourProgram, DShowsFullBlockCells) {
  auto run = RunProgram({"--seed", "5", "--keys", "d +0.5 snap:a esc"});
  const pc::Frame& a = run->snaps.at("a");
  // These must stop the test on failure, because the loop below indexes the text as 80 by 25
  // cells.
  ASSERT_FALSE(a.graphics);
  ASSERT_EQ(a.width, 80);
  ASSERT_EQ(a.height, 25);
  std::set<int> attributes;
  for (int i = 0; i < 80 * 25; ++i) {
    // A cell is two bytes, character then attribute; 219 is the full block of code page 437.
    ASSERT_EQ(a.text[2 * i], 219) << "cell " << i;
    attributes.insert(a.text[2 * i + 1]);
  }
  // The set is sorted, so its last element is the largest; at most 15 means the background half of
  // each attribute is 0.
  EXPECT_LE(*attributes.rbegin(), 15);
  EXPECT_GE(attributes.size(), 5u) << "background and four squares at least";
}

TEST(ColourProgram, AltXChangesTheColours) {
  auto run = RunProgram({"--seed", "6", "--keys", "snap:a alt+x snap:b esc"});
  const pc::Frame& a = run->snaps.at("a");
  const pc::Frame& b = run->snaps.at("b");
  int changed = 0;
  for (int i = 0; i < 130; ++i) changed += DacEntry(a, i) != DacEntry(b, i);
  // Of entries 0 to 129 at least 121 must differ, so up to nine may happen to keep their colour.
  EXPECT_GT(changed, 120);
  for (int i = 130; i < 256; ++i) EXPECT_EQ(DacEntry(b, i), (RGB{0, 0, 0}));
}

TEST(ColourProgram, AColourSlotSavedAndLoadedBack) {
  for (const std::string mode : {"", "vsS"}) {
    SCOPED_TRACE(mode);
    const std::string data = testing::FreshFolder("data");
    std::vector<std::string> args = {
        "--seed", "7",      "--data-dir",
        data,     "--keys", "snap:a alt+f s 0 0 0 alt+x snap:b alt+f l 0 0 0 snap:c esc"};
    if (!mode.empty()) args.push_back(mode);
    auto run = RunProgram(args);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(data) / "zentrova.vga"), 2080u);
    const pc::Frame& a = run->snaps.at("a");
    // Without this check the comparison below would also pass if neither alt+x nor the load did
    // anything.
    EXPECT_NE(run->snaps.at("b").dac, a.dac);
    const int shown = mode.empty() ? 130 : 19;  // the text layout uses entries 0..18
    for (int i = 0; i < shown; ++i) EXPECT_EQ(DacEntry(run->snaps.at("c"), i), DacEntry(a, i)) << i;
  }
}

TEST(ColourProgram, SnowCoversTheScreenAndSquaresClearIt) {
  auto run = RunProgram({"--seed", "8", "--keys", "alt+p 1 snap:a +2 snap:b esc"});
  const pc::Frame& a = run->snaps.at("a");
  const pc::Frame& b = run->snaps.at("b");
  EXPECT_EQ(DacEntry(a, 129), (RGB{29, 28, 51})) << "the snow colour";
  // Mode 13h has 320 x 200 = 64000 pixels: snow must hold more than 32000 and bare ground fewer
  // than 640.
  EXPECT_GT(Count(a, 129), 64000u / 2);
  EXPECT_LT(Count(a, 128), 64000u / 100) << "no ground shows yet";
  EXPECT_GT(Count(b, 128), Count(a, 128) + 1000) << "the squares leave cleared ground";
  for (const uint8_t p : b.pixels) ASSERT_TRUE(p >= 1 && p <= 129) << int{p};
}

}  // namespace
}  // namespace zentrova
