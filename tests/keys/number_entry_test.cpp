#include "keys/number_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace zentrova {
namespace {

std::vector<pc::KeyPair> Typed(const std::string& text) {
  std::vector<pc::KeyPair> keys;
  for (const char c : text) keys.push_back({static_cast<uint8_t>(c), 0});
  return keys;
}

TEST(ReadNumber, TypedDigitsMakeTheNumber) {
  struct Case {
    int base, digits;
    uint16_t max;
    std::vector<pc::KeyPair> keys;
    uint16_t result;
    size_t left;  // keys not read
  };
  const pc::KeyPair altB{0, '0'};  // an extended key whose scan code is the code of '0'
  const std::vector<Case> cases = {
      {10, 3, 999, Typed("042"), 42, 0},
      {10, 2, 63, Typed("X07"), 7, 0},   // a non-digit does not use up a position
      {10, 2, 63, Typed("6407"), 7, 0},  // 64 refused as a whole, typed anew
      {10, 2, 63,
       Typed("63"
             "9"),
       63, 1},                                  // stops after the last digit
      {10, 5, 65535, Typed("70000"), 4464, 0},  // wraps modulo 65536, never refused
      {10, 5, 65535, Typed("99999"), 34463, 0},
      {16, 2, 255, Typed("aF"), 175, 0},
      {16, 2, 255, Typed("G1z0"), 16, 0},
      {10, 2, 99,
       Typed("A5\r\x1b"
             "5"),
       55, 0},  // letters, Enter and Esc ignored
      {10, 2, 99, {altB, {'4', 0}, {'2', 0}}, 42, 0},
  };
  for (const Case& c : cases) {
    testing::Machine m;
    m.host.SetKeys(c.keys);
    m.state.scene.lastKey = 1234;
    EXPECT_EQ(ReadNumber(m.state, c.base, c.digits, c.max), c.result);
    EXPECT_EQ(m.host.KeysLeft(), c.left);
    EXPECT_EQ(m.state.scene.lastKey, 1234) << "the entry keeps its keys to itself";
  }
}

TEST(ReadNumber, NeverEndsUntilANumberFits) {
  testing::Machine m;
  m.host.SetKeys(Typed("99"));
  EXPECT_THROW(ReadNumber(m.state, 10, 2, 50), pc::RunEnded);
}

}  // namespace
}  // namespace zentrova
