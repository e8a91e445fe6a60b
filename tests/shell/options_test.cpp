// The system's own command-line options.

#include <gtest/gtest.h>

#include "shell/options.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Returns a reference into m, so m must outlive the result. The program name goes in first because
// an insert may move the strings; the pointers are collected after it and stay valid through the
// call.
State& Parse(testing::Machine& m, std::vector<std::string> args) {
  args.insert(args.begin(), "zentrova");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  EXPECT_FALSE(ParseOptions(m.state, static_cast<int>(argv.size()), argv.data()).has_value());
  return m.state;
}

TEST(Options, NumbersAndLetters) {
  struct Case {
    std::vector<std::string> args;
    int stepDelay;
  };
  // The number wraps at 16 bits: 70000 - 65536 = 4464. Letters match in either case, the later of
  // two delays wins, and dl without a number gives 0.
  const Case cases[] = {
      {{"dl10"}, 10},      {{"DL10"}, 10}, {{"Dl10"}, 10}, {{"dl5", "dl9"}, 9}, {{"dl"}, 0},
      {{"dl70000"}, 4464}, {{"dl-3"}, -3}, {{"dlx"}, 0},   {{"ld10"}, 5},  // matches nothing
  };
  for (const Case& c : cases) {
    testing::Machine m;
    // Starting from 5 tells ld10, which leaves the delay alone, from dlx, which sets it to 0.
    m.state.scene.stepDelay = 5;
    EXPECT_EQ(Parse(m, c.args).scene.stepDelay, c.stepDelay) << c.args.back();
  }
}

TEST(Options, SquareOptionsTakeTheSquareFromTheSecondCharacter) {
  testing::Machine m;
  // x345 means square 3, width 45, stored at index 2. x05 and x85 name squares 0 and 8, outside 1
  // to 7, and must change no width.
  State& s = Parse(m, {"x345", "x05", "x85", "y7-4", "t12", "t21", "t33", "c31", "c12"});
  EXPECT_EQ(s.squares[2].width, 45);
  for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(s.squares[i].width, 61);
  EXPECT_EQ(s.squares[6].height, -4);
  EXPECT_EQ(s.squares[0].kind, '2');
  EXPECT_EQ(s.squares[1].kind, '1');
  EXPECT_EQ(s.squares[2].kind, '2');  // t33: no such kind
  EXPECT_EQ(s.squares[2].chess, '1');
  EXPECT_EQ(s.squares[0].chess, '0');  // c12: no such flag
}

TEST(Options, ModesMirrorsSnowAndMoveMode) {
  struct Case {
    std::string arg;
    char letter;
    int mode;
  };
  // The digits after vh are hexadecimal: vh13 gives 0x13, not 13.
  const Case modes[] = {{"vh13", 'G', 0x13}, {"vh3", 'D', 3}, {"vh1", 'S', 1},
                        {"vh12", 'U', 0x12}, {"vsq", 'Q', 3}, {"vsS", 'S', 1},
                        {"vsU", 'G', 0x13}};
  for (const Case& c : modes) {
    testing::Machine m;
    State& s = Parse(m, {c.arg});
    EXPECT_EQ(s.scene.modeLetter, c.letter) << c.arg;
    EXPECT_EQ(s.scene.videoMode, c.mode) << c.arg;
  }
  testing::Machine m;
  // ym3 is odd, so mirrorsY stays 1; md4 comes after md3 but leaves '3' in place.
  State& s = Parse(m, {"xm6", "ym3", "wi1", "md3", "md4", "po12"});
  EXPECT_EQ(s.scene.mirrorsX, 6);
  EXPECT_EQ(s.scene.mirrorsY, 1);
  EXPECT_EQ(s.scene.winter, '1');
  EXPECT_EQ(s.scene.moveMode, '3');
  EXPECT_EQ(s.scene.colorSlot, 12);
  // Each option gets a new machine, so an earlier one cannot hide a change made by a later one.
  for (const char* ignored : {"xm3", "xm0", "xm-2", "wi4", "-?"}) {
    testing::Machine other;
    State& t = Parse(other, {ignored});
    EXPECT_EQ(t.scene.mirrorsX, 1) << ignored;
    EXPECT_EQ(t.scene.winter, '0') << ignored;
  }
}

}  // namespace
}  // namespace zentrova
