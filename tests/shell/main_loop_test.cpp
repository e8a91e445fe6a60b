// The main loop and the key dispatcher, as a user drives them.

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::RunProgram;

// Steps per virtual second between two moments of the same seeded run.
double StepsPerSecond(std::vector<std::string> args, double from, double to) {
  auto argsTo = args;
  args.insert(args.end(), {"--run-for", std::to_string(from)});
  argsTo.insert(argsTo.end(), {"--run-for", std::to_string(to)});
  const uint64_t a = RunProgram(args)->stats.steps;
  const uint64_t b = RunProgram(argsTo)->stats.steps;
  return static_cast<double>(b - a) / (to - from);
}

TEST(MainLoop, StepRatesFollowTheMoveModeAndTheDelay) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    double stepsPerSecond;
  };
  const std::string freezeAllButOne = "alt+v 2 alt+v 3 alt+v 4 alt+v 5 alt+v 6 alt+v 7";
  const Case cases[] = {
      // Simultaneous: one step per square per 5 ms pass.
      {"simultaneous", {"--seed", "1"}, 7 * 200.0},
      // Alternate and chess: a wait after every step.
      {"alternate", {"--seed", "1", "md2"}, 200.0},
      {"chess", {"--seed", "1", "md3"}, 200.0},
      // Frozen squares cost no wait in modes 2 and 3...
      {"alternate, six frozen", {"--seed", "1", "md2", "--keys", freezeAllButOne}, 200.0},
      {"chess, six frozen", {"--seed", "1", "md3", "--keys", freezeAllButOne}, 200.0},
      // ...and in mode 1 the pass still waits once.
      {"simultaneous, six frozen", {"--seed", "1", "--keys", freezeAllButOne}, 200.0},
      {"slower", {"--seed", "1", "dl10"}, 7 * 100.0},
  };
  for (const Case& c : cases) {
    const double rate = StepsPerSecond(c.args, 2, 12);
    EXPECT_NEAR(rate, c.stepsPerSecond, c.stepsPerSecond * 0.01) << c.name;
  }
}

TEST(MainLoop, TimePassesWithoutAnySleep) {
  // Delay 0 in mode 13h without the retrace wait: only the key polls move the clock.
  auto run = RunProgram({"--seed", "1", "dl0", "--run-for", "0.9"});
  EXPECT_EQ(run->status, 0);
  EXPECT_GT(run->stats.steps, 10'000u);
}

TEST(MainLoop, SpacePausesUntilTheNextKey) {
  auto run = RunProgram({"--seed", "5", "--keys", "+1 space snap:a +3 snap:b x +1 snap:c esc"});
  ASSERT_EQ(run->snaps.size(), 3u);
  EXPECT_TRUE(run->snaps["a"] == run->snaps["b"]);
  EXPECT_FALSE(run->snaps["b"] == run->snaps["c"]);
}

// The run as it stands d seconds after the main loop's first look for a key: a script of one
// pause ends the run exactly there.
std::unique_ptr<testing::ProgramRun> After(double d, std::vector<std::string> args) {
  args.insert(args.end(), {"--keys", "+" + std::to_string(d)});
  return RunProgram(args);
}

bool SameLeg(const Square& a, const Square& b) {
  return a.anchorLeft == b.anchorLeft && a.anchorTop == b.anchorTop && a.targetX == b.targetX &&
         a.targetY == b.targetY;
}

TEST(MainLoop, ChessModeMovesOneSquareAtATime) {
  const std::vector<std::string> args = {"--seed", "9", "md3"};
  auto early = After(0.001, args);
  ASSERT_EQ(early->state().currentSquare, 0);
  int checked = 0;
  for (double d = 0.01; d < 0.5; d += 0.01) {
    auto later = After(d, args);
    const Square& first = later->state().squares[0];
    if (!SameLeg(early->state().squares[0], first)) break;  // square 1 arrived
    EXPECT_TRUE(first.left != early->state().squares[0].left ||
                first.top != early->state().squares[0].top);
    for (int i = 1; i < 7; ++i) {
      EXPECT_EQ(later->state().squares[i].left, early->state().squares[i].left) << i;
      EXPECT_EQ(later->state().squares[i].top, early->state().squares[i].top) << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, 2);
}

TEST(MainLoop, AKeyInTheMiddleOfALegDoesNotLoseTheLeg) {
  const std::vector<std::string> args = {"--seed", "11", "md3"};
  // Find a moment when square 3 is in the middle of its leg.
  std::unique_ptr<testing::ProgramRun> probe;
  double when = 0;
  for (double d = 0.1; d < 30 && when == 0; d += 0.1) {
    probe = After(d, args);
    const State& s = probe->state();
    const Square& q = s.squares[2];
    const bool midLeg = (q.left != q.anchorLeft || q.top != q.anchorTop) &&
                        (q.left != q.targetX || q.top != q.targetY);
    if (s.currentSquare == 2 && midLeg) when = d;
  }
  ASSERT_GT(when, 0);
  const Square third = probe->state().squares[2];
  const Square first = probe->state().squares[0];
  // An ignored key there, then 20 ms: square 1 steps first, square 3 keeps its leg.
  auto keyed = args;
  keyed.insert(keyed.end(), {"--keys", "+" + std::to_string(when) + " x", "--run-for",
                             std::to_string(probe->host->Micros() / 1e6 + 0.02)});
  auto run = RunProgram(keyed);
  EXPECT_EQ(run->state().currentSquare, 0);
  EXPECT_TRUE(run->state().squares[0].left != first.left ||
              run->state().squares[0].top != first.top);
  const Square& q = run->state().squares[2];
  EXPECT_TRUE(SameLeg(q, third));
  EXPECT_EQ(q.left, third.left);
  EXPECT_EQ(q.top, third.top);
}

TEST(Dispatcher, ToggleKeysPressedTwiceLeaveTheSettingAsItWas) {
  auto once = RunProgram({"--seed", "2", "--keys", "alt+s alt+l +0.1"});
  auto twice = RunProgram({"--seed", "2", "--keys", "alt+s alt+s alt+l alt+l +0.1"});
  EXPECT_EQ(once->state().scene.waitRetrace, 1);
  EXPECT_EQ(once->state().scene.backdrop, 0);
  EXPECT_EQ(twice->state().scene.waitRetrace, 0);
  EXPECT_EQ(twice->state().scene.backdrop, 1);
}

TEST(Dispatcher, AltLRedrawsWithSquaresAtNewPlaces) {
  auto run = RunProgram({"--seed", "2", "--keys", "space snap:before x alt+l snap:after esc"});
  EXPECT_FALSE(run->snaps["before"] == run->snaps["after"]);
}

TEST(Dispatcher, PlainLettersAreIgnoredWhereAltLettersAct) {
  auto plain = RunProgram({"--seed", "4", "--keys", "space snap:a x x space snap:b esc"});
  EXPECT_TRUE(plain->snaps["a"] == plain->snaps["b"]);
  auto alt = RunProgram({"--seed", "4", "--keys", "space snap:a x alt+x space snap:b esc"});
  EXPECT_FALSE(alt->snaps["a"].dac == alt->snaps["b"].dac);
}

TEST(Dispatcher, DelayKeys) {
  struct Case {
    std::vector<std::string> args;
    int delay;
  };
  const Case cases[] = {
      {{"dl0", "--keys", "+"}, 0},         {{"dl1", "--keys", "+"}, 0},
      {{"dl0", "--keys", "-"}, 10000},     {{"dl1", "--keys", "-"}, 2},
      {{"dl9999", "--keys", "-"}, 10000},  {{"dl9999", "--keys", "+"}, 9998},
      {{"dl10000", "--keys", "-"}, 10000}, {{"dl10000", "--keys", "+"}, 9999},
      {{"dl0", "--keys", "- +"}, 9999},    {{"dl20000", "--keys", "+"}, 19999},
      {{"dl20000", "--keys", "-"}, 20000}, {{"dl-5", "--keys", "+"}, -5},
      {{"dl-5", "--keys", "-"}, -4},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(c.args);
    EXPECT_EQ(run->state().scene.stepDelay, c.delay) << c.args[0] << " " << c.args[2];
  }
}

}  // namespace
}  // namespace zentrova
