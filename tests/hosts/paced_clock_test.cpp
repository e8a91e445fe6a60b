#include "hosts/shared/paced_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zentrova::hosts {
namespace {

constexpr int64_t kPeriod = PacedClock::kDefaultPeriodMicros;

// The PC steps every 5 ms of its own time on a machine that does the work in no time: it syncs
// once a period, sleeps until real time catches up, and never drifts.
TEST(PacedClock, AFastMachineSleepsOnceAPeriodAndKeepsThePaceExactly) {
  PacedClock clock(1'000);  // the real clock read 1 ms at the start
  int64_t real = 1'000;
  int syncs = 0;
  int sleeps = 0;
  while (clock.now() < 60'000'000) {
    clock.AdvanceTo(clock.now() + 5'000);
    if (!clock.SyncDue()) continue;
    ++syncs;
    const int64_t sleep = clock.Sync(real);
    EXPECT_LE(sleep, kPeriod + 5'000);
    if (sleep > 0) ++sleeps;
    real += sleep;
  }
  real += clock.Sync(real);
  EXPECT_EQ(real - 1'000, clock.now()) << "real time ends where virtual time does";
  // 60 s at one sync a period, though a 5 ms step overshoots each period's end.
  EXPECT_NEAR(syncs, 60 * 70, 1);
  EXPECT_EQ(sleeps, syncs) << "the machine is never behind";
}

// A slow machine (each 5 ms step takes 6 ms for real) falls behind: the PC never sleeps, and
// the lag it catches up at full speed stays within the cap.
TEST(PacedClock, ASlowMachineNeverSleepsAndDropsLagBeyondTheCap) {
  PacedClock clock;
  int64_t real = 0;
  while (clock.now() < 10'000'000) {
    clock.AdvanceTo(clock.now() + 5'000);
    real += 6'000;
    if (clock.SyncDue()) {
      EXPECT_EQ(clock.Sync(real), 0);
      EXPECT_LE(real - clock.RealAt(clock.now()), PacedClock::kMaxLagMicros);
    }
  }
  EXPECT_GE(real - clock.RealAt(clock.now()), PacedClock::kMaxLagMicros - 6'000);
}

struct StallCase {
  const char* name;
  int64_t stallMicros;     // real time lost at once (a stopped process, a hidden tab)
  int64_t caughtUpMicros;  // virtual time then run without sleeping
};

class PacedClockStall : public ::testing::TestWithParam<StallCase> {};

// After a stall the PC runs at full speed only for what it lost, up to the cap: a stop of a
// minute is not a minute of the animation in a burst.
TEST_P(PacedClockStall, RunsAtMostTheCapAfterAStall) {
  const StallCase& c = GetParam();
  PacedClock clock;
  int64_t real = 0;
  clock.AdvanceTo(kPeriod);
  real += clock.Sync(real);
  real += c.stallMicros;
  const int64_t before = clock.now();
  ASSERT_EQ(clock.Sync(real), 0);
  int64_t sleep = 0;
  while (sleep == 0) {
    clock.AdvanceTo(clock.now() + 1'000);
    if (clock.SyncDue()) sleep = clock.Sync(real);
  }
  EXPECT_GE(clock.now() - before, c.caughtUpMicros);
  EXPECT_LE(clock.now() - before, c.caughtUpMicros + kPeriod + 1'000);
}

INSTANTIATE_TEST_SUITE_P(Stalls, PacedClockStall,
                         ::testing::Values(StallCase{"short", 30'000, 30'000},
                                           StallCase{"at_the_cap", 100'000, 100'000},
                                           StallCase{"a_minute", 60'000'000, 100'000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key wait of any length is not run afterwards: the next sync finds the PC in step.
TEST(PacedClock, AKeyWaitIsNotRunAfterwards) {
  PacedClock clock;
  clock.AdvanceTo(kPeriod);
  int64_t real = clock.Sync(0);
  real += 5'000'000;  // the user looked at the help page for five seconds
  clock.Resume(real);
  EXPECT_EQ(clock.RealAt(clock.now()), real);
  clock.AdvanceTo(clock.now() + kPeriod);
  EXPECT_TRUE(clock.SyncDue());
  EXPECT_EQ(clock.Sync(real), kPeriod) << "ahead by exactly what it ran since the key";
}

}  // namespace
}  // namespace zentrova::hosts
