// The prompts, the timed wait and the intro timer on a virtual clock.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/palette.h"
#include "screens/screens.h"
#include "shell/startup.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;

constexpr pc::KeyPair kEnter{13, 28}, kEsc{27, 1}, kF1{0, 59}, kF9{0, 67}, kUp{0, 72},
    kLetterA{'a', 30}, kLetterZ{'z', 44};

TEST(PromptEnter, AnyKeyGoesOnAndBothBytesOfAnExtendedKeyAreRead) {
  for (const pc::KeyPair key : {kEnter, kF1, kUp, kLetterA}) {
    SCOPED_TRACE(key.scan);
    Machine m;
    m.pc.Print("text");
    m.host.SetKeys({key, kLetterZ});
    PromptEnter(m.state);
    // The screen is blank, and only the one key was taken, with nothing of it left behind.
    EXPECT_EQ(m.pc.TextMemory()[0], ' ');
    EXPECT_EQ(m.pc.CursorRow(), 0);
    EXPECT_EQ(m.pc.CursorColumn(), 0);
    EXPECT_TRUE(m.pc.KeyboardEmpty());
    EXPECT_EQ(m.pc.ReadKey(), 'z');
  }
}

TEST(PromptEnterOrEsc, WaitsPastEveryOtherKeyForEnterOrEsc) {
  for (const pc::KeyPair last : {kEnter, kEsc}) {
    Machine m;
    m.host.SetKeys({kUp, kLetterA, kF1, last, kLetterZ});
    PromptEnterOrEsc(m.state);
    EXPECT_EQ(m.pc.CursorRow(), 1);
    EXPECT_EQ(m.pc.CursorColumn(), 0);
    EXPECT_TRUE(m.pc.KeyboardEmpty());
    EXPECT_EQ(m.pc.ReadKey(), 'z') << "it stops at the first Enter or Esc";
  }
  // An arrow alone does not end it: the run ends waiting.
  Machine m;
  m.host.SetKeys({kUp});
  EXPECT_THROW(PromptEnterOrEsc(m.state), pc::RunEnded);
}

// A host on a virtual clock with keys typed at given moments and an eye on the screen: it notes
// when an intro screen is up and when the help pages show.
class WatchHost : public pc::Host {
 public:
  struct TimedKey {
    double at;  // seconds
    pc::KeyPair key;
  };
  struct Showing {
    int64_t firstSeen = 0;  // first look with the intro on screen
    int64_t lastSeen = 0;   // last look with it
    int64_t leftAt = 0;     // first look without it
    uint64_t stepsBefore = 0;
  };

  std::vector<TimedKey> keys;
  int64_t endAt = 400'000'000;
  int64_t now = 0;
  const State* state = nullptr;
  std::vector<Showing> intros;
  bool helpSeen = false;
  int64_t lastKeyTaken = 0;  // when the last scripted key was typed
  int64_t sceneBackAt = 0;   // the first look in mode 13h after that

  int64_t Micros() override { return now; }
  uint32_t CalendarSeconds() override {
    return 1'000'000'000u + static_cast<uint32_t>(now / 1'000'000);
  }
  // The screen is watched at key polls and key waits only, where the program shows what it means.
  bool WaitUntil(pc::Pc&, int64_t micros) override {
    if (micros > now) now = micros;
    return now < endAt;
  }
  bool Look(pc::Pc& pc) override {
    ++now;
    Watch(pc);
    if (lastKeyTaken != 0 && sceneBackAt == 0 && pc.Columns() == 40) sceneBackAt = now;
    if (pc.KeyboardEmpty() && next_ < keys.size() && now >= Micros(keys[next_].at)) Type(pc);
    return now < endAt;
  }
  bool WaitForKey(pc::Pc& pc) override {
    if (next_ >= keys.size()) {
      now = std::max(now, endAt);
      return false;
    }
    now = std::max(now, Micros(keys[next_].at));
    Watch(pc);
    Type(pc);
    return now < endAt;
  }

 private:
  static int64_t Micros(double seconds) { return static_cast<int64_t>(seconds * 1e6); }
  void Type(pc::Pc& pc) {
    pc.TypeKey(keys[next_++].key);
    if (next_ == keys.size()) lastKeyTaken = now;
  }
  static bool Shows(const pc::Pc& pc, int row, int column, const char* text, uint8_t attribute) {
    if (pc.Columns() != 80) return false;
    const uint8_t* cell = pc.TextMemory() + 2 * (row * 80 + column);
    for (size_t i = 0; text[i] != '\0'; ++i) {
      if (cell[2 * i] != static_cast<uint8_t>(text[i]) || cell[2 * i + 1] != attribute) {
        return false;
      }
    }
    return true;
  }
  void Watch(const pc::Pc& pc) {
    if (Shows(pc, 0, 0, "Zentrova Help", 0x0E)) helpSeen = true;
    const bool intro = Shows(pc, 10, 36, "presents", 0x17);
    if (intro && !inIntro_) {
      intros.push_back({now, now, 0, state ? state->stepCount : 0});
    } else if (intro) {
      intros.back().lastSeen = now;
    } else if (inIntro_) {
      intros.back().leftAt = now;
    }
    inIntro_ = intro;
  }
  size_t next_ = 0;
  bool inIntro_ = false;
};

constexpr int64_t kSecond = 1'000'000;
// The timed wait looks for a key every few milliseconds; it may end that much after 9 s.
constexpr int64_t kPollSlack = kSecond / 50;

// A whole run on the watching host; the run ends at `endSeconds`.
struct WatchedRun {
  WatchHost host;
  pc::Pc pc{host};
  State state{pc};
  WatchedRun(std::vector<WatchHost::TimedKey> keys, double endSeconds,
             std::vector<std::string> options = {}) {
    host.keys = std::move(keys);
    host.endAt = static_cast<int64_t>(endSeconds * 1e6);
    host.state = &state;
    RunConfig run;
    run.dataFolder = testing::FreshFolder("data");
    run.args = {"zentrova"};
    run.args.insert(run.args.end(), options.begin(), options.end());
    StartUp(state, run);
  }
};

// How long a fade to black takes on the virtual clock.
int64_t FadeMicros() {
  Machine m;
  const int64_t start = m.host.Micros();
  FadeOut(m.state);
  return m.host.Micros() - start;
}

TEST(WaitForKeyTimed, LeftAloneItEndsBetweenEightAndNineSeconds) {
  // Wherever in its second the wait starts.
  for (const int64_t start : {0LL, 300'000LL, 999'999LL}) {
    Machine m;
    m.host.SetMicros(start);
    m.pc.TypeKey(kLetterA);  // typed ahead: discarded
    EXPECT_FALSE(WaitForKeyTimed(m.state, 8));
    const int64_t waited = m.host.Micros() - start;
    EXPECT_GE(waited, 8 * kSecond) << start;
    EXPECT_LE(waited, 9 * kSecond + kPollSlack) << start;
  }
}

TEST(WaitForKeyTimed, AKeyEndsTheWaitAndIsLeftWaiting) {
  WatchHost host;
  pc::Pc pc{host};
  State s{pc};
  host.keys = {{3.0, kF9}};
  EXPECT_TRUE(WaitForKeyTimed(s, 8));
  EXPECT_LT(host.now, 3 * kSecond + kSecond / 10);
  ASSERT_TRUE(pc.KeyPressed());
  EXPECT_EQ(pc.ReadKey(), 0);
  EXPECT_EQ(pc.ReadKey(), 67);
}

TEST(IntroTimer, FirstAfterSixteenSecondsThenThreeHundredAfterTheLast) {
  const int64_t fade = FadeMicros();
  WatchedRun run({}, 350);
  const auto& intros = run.host.intros;
  ASSERT_EQ(intros.size(), 2u);
  // Start-up sets the timer 285 seconds back, so the first screen starts at 16 s, then fades in.
  EXPECT_GE(intros[0].firstSeen, 16 * kSecond + fade);
  EXPECT_LE(intros[0].firstSeen, 16 * kSecond + fade + kSecond / 10);
  // Left alone it waits 8 to 9 seconds, then fades out; the scene comes back after the fade.
  for (const auto& intro : intros) {
    EXPECT_GE(intro.lastSeen - intro.firstSeen, 8 * kSecond - kSecond / 50);
    EXPECT_LE(intro.lastSeen - intro.firstSeen, 9 * kSecond + kPollSlack);
  }
  EXPECT_GE(intros[0].leftAt - intros[0].lastSeen, fade);
  // The next one counts from the end of the last: 301 whole seconds of the clock.
  const int64_t gap = intros[1].firstSeen - fade - intros[0].leftAt;
  EXPECT_GE(gap, 300 * kSecond);
  EXPECT_LE(gap, 301 * kSecond + kSecond / 10);
  EXPECT_FALSE(run.host.helpSeen);
}

TEST(IntroTimer, TheScreenWaitsForTheEndOfThePass) {
  // Alternate mode with a one-second delay: a pass of seven steps takes seven seconds.
  const int64_t fade = FadeMicros();
  WatchedRun run({}, 40, {"md2", "dl1000"});
  ASSERT_GE(run.host.intros.size(), 1u);
  const auto& intro = run.host.intros[0];
  EXPECT_GT(intro.stepsBefore, 0u);
  EXPECT_EQ(intro.stepsBefore % 7, 0u) << "the screen came in the middle of a pass";
  EXPECT_GE(intro.firstSeen - fade, 17 * kSecond) << "the pass running at 16 s ends later";
}

TEST(IntroTimer, AKeyDuringTheIntroOpensTheHelpAndTheSceneComesBackWithoutAFade) {
  const int64_t fade = FadeMicros();
  // The intro is up from about 17 s; a key there, then two for the help pages.
  WatchedRun run({{17.5, kLetterA}, {18.0, kEnter}, {18.5, kEnter}}, 30);
  ASSERT_EQ(run.host.intros.size(), 1u);
  EXPECT_TRUE(run.host.helpSeen);
  const auto& intro = run.host.intros[0];
  EXPECT_LT(intro.leftAt, 18 * kSecond) << "the help pages replaced the intro";
  ASSERT_EQ(run.host.lastKeyTaken, 18'500'000);
  // The scene is rebuilt at once after the last key: no second fade.
  ASSERT_GT(run.host.sceneBackAt, 0);
  EXPECT_LT(run.host.sceneBackAt - run.host.lastKeyTaken, fade / 2);
}

TEST(IntroTimer, F9DoesNotPutOffTheTimedShowing) {
  WatchedRun plain({}, 30);
  // F9 twice, each intro ended by a key and two for the help pages.
  WatchedRun keyed({{2.0, kF9},
                    {2.0, kLetterA},
                    {2.0, kEnter},
                    {2.0, kEnter},
                    {5.0, kF9},
                    {5.0, kLetterA},
                    {5.0, kEnter},
                    {5.0, kEnter}},
                   30);
  ASSERT_EQ(plain.host.intros.size(), 1u);
  ASSERT_EQ(keyed.host.intros.size(), 3u);
  EXPECT_LT(keyed.host.intros[1].leftAt, 8 * kSecond);
  const int64_t timed = keyed.host.intros[2].firstSeen;
  EXPECT_NEAR(static_cast<double>(timed), static_cast<double>(plain.host.intros[0].firstSeen),
              0.05 * kSecond);
}

}  // namespace
}  // namespace zentrova
