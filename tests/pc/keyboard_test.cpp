// The BIOS keyboard buffer, the key reads and looks, and the random source.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/test_support.h"

namespace zentrova::pc {
namespace {

using zentrova::testing::VirtualHost;

TEST(KeyBuffer, ReadsKeysInTypingOrderAcrossTheRingsEnd) {
  VirtualHost host;
  Pc pc(host);
  // Forty keys in batches of three: the ring wraps several times.
  int next = 'a';
  std::vector<int> read;
  for (int batch = 0; batch < 13; ++batch) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pc.TypeKey({static_cast<uint8_t>(next++), 0}));
    for (int i = 0; i < 3; ++i) read.push_back(pc.ReadKey());
  }
  std::vector<int> expected(39);
  for (int i = 0; i < 39; ++i) expected[i] = 'a' + i;
  EXPECT_EQ(read, expected);
  EXPECT_EQ(pc.KeysWaiting(), 0);
}

TEST(KeyBuffer, HoldsFifteenKeysAndLosesTheSixteenth) {
  VirtualHost host;
  Pc pc(host);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc.TypeKey({static_cast<uint8_t>('A' + i), 0}));
  EXPECT_FALSE(pc.TypeKey({'Z', 0}));
  EXPECT_EQ(pc.KeysWaiting(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pc.ReadKey(), 'A' + i);
  EXPECT_TRUE(pc.TypeKey({'Z', 0}));
  EXPECT_EQ(pc.ReadKey(), 'Z');
}

TEST(KeyBuffer, ExtendedKeyReadsAsZeroThenItsScanCode) {
  VirtualHost host;
  Pc pc(host);
  pc.TypeKey({0, 59});  // F1
  pc.TypeKey({'x', 45});
  EXPECT_EQ(pc.ReadKey(), 0);
  EXPECT_TRUE(pc.KeyPressed());  // the scan code is still to come
  EXPECT_EQ(pc.ReadKey(), 59);
  EXPECT_EQ(pc.ReadKey(), 'x');  // an ordinary key reads as its character only
  EXPECT_FALSE(pc.KeyPressed());
}

TEST(KeyBuffer, DiscardKeysEmptiesBufferAndPendingScanWithoutALook) {
  VirtualHost host;
  host.SetKeys({{'q', 16}});
  Pc pc(host);
  pc.TypeKey({0, 72});
  pc.TypeKey({'y', 21});
  EXPECT_EQ(pc.ReadKey(), 0);
  const int64_t before = host.Micros();
  pc.DiscardKeys();
  EXPECT_EQ(pc.KeysWaiting(), 0);
  EXPECT_EQ(host.Micros(), before);  // no look: no time passed
  EXPECT_EQ(host.KeysLeft(), 1u);    // and the host typed nothing
  EXPECT_TRUE(pc.KeyPressed());      // the look types the script key
  EXPECT_EQ(pc.ReadKey(), 'q');      // not the discarded scan code 72
}

TEST(KeyBuffer, KeyPressedIsALook) {
  VirtualHost host;
  host.SetKeys({{'1', 2}, {'2', 3}});
  Pc pc(host);
  EXPECT_TRUE(pc.KeyPressed());
  EXPECT_EQ(host.Micros(), VirtualHost::kPollMicros);
  EXPECT_EQ(pc.KeysWaiting(), 1);  // the host types only into an empty buffer
  EXPECT_EQ(pc.ReadKey(), '1');
  EXPECT_EQ(pc.ReadKey(), '2');  // an empty buffer: the read looks, then gets the key
  EXPECT_EQ(host.Micros(), 2 * VirtualHost::kPollMicros);
}

TEST(KeyBuffer, ReadOnAnEmptyBufferEndsTheRunWhenTheHostDoes) {
  VirtualHost host;
  Pc pc(host);
  EXPECT_THROW(pc.ReadKey(), RunEnded);
}

TEST(KeyBuffer, WhileEndingReadsAnswerEscWhenEmpty) {
  VirtualHost host;
  Pc pc(host);
  pc.SetEnding(true);
  pc.TypeKey({'k', 37});
  EXPECT_EQ(pc.ReadKey(), 'k');
  EXPECT_EQ(pc.ReadKey(), 27);
  EXPECT_EQ(pc.ReadKey(), 27);
}

TEST(Typematic, FastRateIs250MsAnd30ASecond) {
  VirtualHost host;
  Pc pc(host);
  pc.SetFastTypematic();
  EXPECT_EQ(pc.TypematicDelayMs(), 250);
  EXPECT_EQ(pc.TypematicRate(), 30);
}

TEST(Sleep, PassesAtLeastTheTimeAndNothingForNonPositiveDelays) {
  VirtualHost host;
  Pc pc(host);
  pc.Sleep(767);
  EXPECT_EQ(host.Micros(), 767'000);
  pc.Sleep(0);
  pc.Sleep(-5);
  EXPECT_EQ(host.Micros(), 767'000);
}

// --- random source ---

std::vector<int> Draws(Pc& pc, int count) {
  std::vector<int> out(count);
  for (int& v : out) v = pc.Random();
  return out;
}

TEST(Random, StaysInZeroTo32767AndSpansTheRange) {
  VirtualHost host;
  Pc pc(host);
  pc.SeedRandom(12345);
  const auto draws = Draws(pc, 100000);
  const auto [lo, hi] = std::minmax_element(draws.begin(), draws.end());
  EXPECT_GE(*lo, 0);
  EXPECT_LE(*hi, 32767);
  EXPECT_LT(*lo, 50);
  EXPECT_GT(*hi, 32717);
  // Formulas divide by 32768: the halves must be about equally likely.
  const auto upper = std::count_if(draws.begin(), draws.end(), [](int v) { return v >= 16384; });
  EXPECT_NEAR(upper, 50000, 1000);
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  VirtualHost host;
  Pc a(host), b(host);
  a.SeedRandom(1'000'000'123u);
  b.SeedRandom(1'000'000'123u);
  const auto first = Draws(a, 50);
  EXPECT_EQ(first, Draws(b, 50));
  b.SeedRandom(1'000'000'124u);
  EXPECT_NE(first, Draws(b, 50));
}

TEST(Random, AConfiguredSeedOverridesEverySeeding) {
  VirtualHost host;
  Pc plain(host), fixedA(host, PcConfig{.seed = 42u}), fixedB(host, PcConfig{.seed = 42u});
  plain.SeedRandom(42);
  const auto expected = Draws(plain, 20);
  EXPECT_EQ(Draws(fixedA, 20), expected);  // from the first draw, seeded or not
  fixedA.SeedRandom(7);
  fixedB.SeedRandom(1'700'000'000u);
  EXPECT_EQ(Draws(fixedA, 20), expected);
  EXPECT_EQ(Draws(fixedB, 20), expected);
}

}  // namespace
}  // namespace zentrova::pc
