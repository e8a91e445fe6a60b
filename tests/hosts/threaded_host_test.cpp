// The system on a thread of its own: frames, keys and the end of the run cross between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "hosts/shared/paced_clock.h"
#include "hosts/shared/threaded_host.h"

namespace zentrova::hosts {
namespace {

using namespace std::chrono_literals;

// Runs `body` on a thread of its own, as the window runs the system.
template <typename Body>
auto OnPcThread(Body body) {
  return std::async(std::launch::async, body);
}

// Waits until the PC leaves a frame, as the display thread would at its refreshes.
bool AwaitFrame(ThreadedHost& host, std::unique_ptr<pc::Frame>& frame) {
  for (int i = 0; i < 500; ++i) {
    if (host.TakeFrame(frame)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(WindowThreadedHost, EndingWakesAKeyWaitAndEndsTheRun) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  auto read = OnPcThread([&] {
    try {
      pc.ReadKey();
    } catch (const pc::RunEnded&) {
      return true;
    }
    return false;
  });
  std::unique_ptr<pc::Frame> frame;
  ASSERT_TRUE(AwaitFrame(host, frame));  // the PC is about to block
  EXPECT_EQ(read.wait_for(50ms), std::future_status::timeout);
  host.RequestEnd();
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(read.get());
  // From now on every callback answers false, so no later prompt can hold the run.
  EXPECT_FALSE(host.Look(pc));
  EXPECT_FALSE(host.WaitUntil(pc, host.Micros() + 60'000'000));
}

TEST(WindowThreadedHost, EndingWakesALongSleep) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  auto sleep = OnPcThread([&] {
    try {
      pc.Sleep(600'000);
    } catch (const pc::RunEnded&) {
      return true;
    }
    return false;
  });
  std::unique_ptr<pc::Frame> frame;
  ASSERT_TRUE(AwaitFrame(host, frame));
  host.RequestEnd();
  ASSERT_EQ(sleep.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(sleep.get());
}

TEST(WindowThreadedHost, KeysCrossIntoTheKeyboardBuffer) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  auto read = OnPcThread([&] {
    const int first = pc.ReadKey();
    const int second = pc.ReadKey();
    const int third = pc.ReadKey();
    return std::vector<int>{first, second, third};
  });
  host.PushKey({0, 59});
  host.PushKey({'g', 34});
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(read.get(), (std::vector<int>{0, 59, 'g'}));
}

TEST(WindowThreadedHost, KeysTypedIntoTheWindowArriveOnAPoll) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  host.PushKey({'+', 13});
  host.PushKey({0, 59});
  // The main loop only polls: the first poll after the keys must see them.
  EXPECT_TRUE(pc.KeyPressed());
  EXPECT_EQ(pc.KeysWaiting(), 2);
  EXPECT_EQ(pc.ReadKey(), '+');
  EXPECT_EQ(pc.ReadKey(), 0);
  EXPECT_EQ(pc.ReadKey(), 59);
}

TEST(WindowThreadedHost, AFreshFrameIsNeverHeldBackByTheDisplaysSleep) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  auto sleep = OnPcThread([&] {
    try {
      pc.Sleep(10'000);  // a long wait: the PC leaves its frame, then blocks
    } catch (const pc::RunEnded&) {
    }
  });
  // However long the PC waits, the display may not sleep on a frame it has not taken.
  for (int i = 0; i < 30; ++i) {
    EXPECT_FALSE(host.MaySleep()) << i;
    host.Awake();
    std::this_thread::sleep_for(10ms);
  }
  std::unique_ptr<pc::Frame> frame;
  ASSERT_TRUE(AwaitFrame(host, frame));
  bool asleep = false;
  for (int i = 0; i < 500 && !asleep; ++i) {
    asleep = host.MaySleep();
    if (!asleep) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(asleep) << "once taken, the display sleeps through the wait";
  host.RequestEnd();
  ASSERT_EQ(sleep.wait_for(5s), std::future_status::ready);
}

TEST(WindowThreadedHost, AStillScreenIsLeftForTheDisplayBeforeTheWait) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  std::unique_ptr<pc::Frame> frame;
  ASSERT_TRUE(host.Look(pc));
  ASSERT_TRUE(host.TakeFrame(frame));  // the first look answers the display's first request
  pc.SetVideoMode(0x13);
  pc.GraphicsMemory()[123] = 77;
  // Nothing asked for a frame and a short wait gives none: the PC does not copy needlessly.
  ASSERT_TRUE(host.Look(pc));
  EXPECT_FALSE(host.TakeFrame(frame));
  auto sleep = OnPcThread([&] { pc.Sleep(300); });
  ASSERT_TRUE(AwaitFrame(host, frame));
  EXPECT_EQ(frame->mode, 0x13);
  EXPECT_EQ(frame->pixels[123], 77);
  sleep.wait();
  // Asked for, a frame comes at the end of the PC's batch: once it has run a refresh on.
  pc.GraphicsMemory()[124] = 78;
  host.RequestFrame();
  ASSERT_TRUE(host.WaitUntil(pc, host.Micros() + PacedClock::kDefaultPeriodMicros));
  ASSERT_TRUE(host.TakeFrame(frame));
  EXPECT_EQ(frame->pixels[124], 78);
}

TEST(WindowThreadedHost, TheDisplaySleepsWhileThePcWaitsAndIsWokenWhenItGoesOn) {
  ThreadedHost host(std::nullopt, {});
  std::atomic<int> wakes{0};
  host.SetWake([&] { ++wakes; });
  pc::Pc pc(host);
  EXPECT_FALSE(host.MaySleep());  // the PC is running
  auto read = OnPcThread([&] { return pc.ReadKey(); });
  std::unique_ptr<pc::Frame> frame;
  bool asleep = false;
  for (int i = 0; i < 500 && !asleep; ++i) {
    // Not before the frame the PC left for its wait has been taken.
    asleep = !host.TakeFrame(frame) && host.MaySleep();
    if (!asleep) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(asleep);
  EXPECT_EQ(wakes.load(), 0);
  host.PushKey({'a', 30});
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(read.get(), 'a');
  EXPECT_EQ(wakes.load(), 1);
}

TEST(WindowThreadedHost, RunForEndsAKeyWaitOnTime) {
  ThreadedHost host(0.05, {});
  pc::Pc pc(host);
  auto read = OnPcThread([&] {
    try {
      pc.ReadKey();
    } catch (const pc::RunEnded&) {
      return host.Micros();
    }
    return int64_t{-1};
  });
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_GE(read.get(), 50'000);
}

TEST(WindowThreadedHost, ScriptKeysAreTypedOnTheRealClock) {
  std::vector<ScriptStep> script;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("+0.05 alt+x", script, error));
  ThreadedHost host(std::nullopt, std::move(script));
  pc::Pc pc(host);
  auto read = OnPcThread([&] {
    const int first = pc.ReadKey();
    const int second = pc.ReadKey();
    return std::vector<int64_t>{first, second, host.Micros()};
  });
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  const auto got = read.get();
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 45);
  EXPECT_GE(got[2], 50'000);
}

// Driven by refreshes, the PC runs to each refresh's moment and no further, leaves the frame of
// that moment, and takes a key pushed before a refresh in the batch up to it.
TEST(WindowThreadedHost, AtARefreshThePcRunsUpToItAndLeavesThatFrame) {
  ThreadedHost host(std::nullopt, {});
  pc::Pc pc(host);
  pc.SetVideoMode(0x13);
  std::atomic<int64_t> reached{0};
  std::atomic<bool> stop{false};
  std::atomic<int> keyAt{-1};
  auto run = OnPcThread([&] {
    try {
      while (!stop.load()) {
        pc.Sleep(2);
        if (pc.KeyPressed()) keyAt.store(static_cast<int>(host.Micros() / 1000)), pc.ReadKey();
        pc.GraphicsMemory()[0] = static_cast<uint8_t>(host.Micros() / 1000);
        reached.store(host.Micros());
      }
    } catch (const pc::RunEnded&) {
    }
  });
  std::unique_ptr<pc::Frame> frame;
  for (int refresh = 0; refresh < 20; ++refresh) {
    std::this_thread::sleep_for(16ms);
    if (refresh == 10) host.PushKey({'d', 32});
    const int64_t now = host.RealMicros();
    host.RunTo(now, 1'000'000);
    const int64_t at = reached.load();
    // The batch ends at the first wait at or past the refresh: one 2 ms step further at most
    // (once the PC, which paced itself up to the first refresh, has fallen in with them).
    // A period far longer than the refreshes from now on: only they, never real time, let the PC
    // go on once it has fallen in with them.
    if (refresh == 0) host.SetRefreshPeriod(100'000);
    if (refresh >= 3) {
      EXPECT_GE(at, now - 2'000) << "refresh " << refresh;
      EXPECT_LE(at, now + 2'000) << "refresh " << refresh;
    }
    host.RequestFrame();
    if (refresh == 10) {
      EXPECT_GE(keyAt.load(), 0) << "the key is taken in the batch up to the refresh after it";
    }
  }
  EXPECT_TRUE(host.TakeFrame(frame));
  stop.store(true);
  host.RequestEnd();
  ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
}

// A key the display pushes between refreshes is answered at once, past the refresh the PC had
// run to and through the retrace wait the system makes first, and the display is woken for that
// frame: it does not wait for the next refresh, nor for another RunTo.
TEST(WindowThreadedHost, TheAnswerToAKeyIsLeftAtOnceAndWakesTheDisplay) {
  ThreadedHost host(std::nullopt, {});
  std::atomic<int> wakes{0};
  host.SetWake([&] { wakes.fetch_add(1); });
  pc::Pc pc(host);
  pc.SetVideoMode(0x13);
  std::atomic<bool> stop{false};
  auto run = OnPcThread([&] {
    try {
      while (!stop.load()) {
        pc.Sleep(5);
        if (!pc.KeyPressed()) continue;
        pc.ReadKey();
        pc.Sleep(14);  // a retrace wait before the answer is drawn
        pc.GraphicsMemory()[0] = 7;
      }
    } catch (const pc::RunEnded&) {
    }
  });
  // Ends the PC's thread however the test leaves, so that a failure does not hang it.
  struct EndRun {
    ThreadedHost& host;
    std::atomic<bool>& stop;
    ~EndRun() {
      stop.store(true);
      host.RequestEnd();
    }
  } end{host, stop};
  // A period far longer than the test: no refresh of its own lets the PC go on.
  host.SetRefreshPeriod(10'000'000);
  host.RunTo(host.RealMicros(), 1'000'000);
  std::unique_ptr<pc::Frame> frame;
  ASSERT_TRUE(AwaitFrame(host, frame));
  EXPECT_EQ(frame->pixels[0], 0);
  EXPECT_FALSE(host.AnswerWaiting());
  const int wakesBefore = wakes.load();
  host.PushKey({'d', 32});
  bool answered = false;
  for (int i = 0; i < 500 && !answered; ++i) {
    answered = host.AnswerWaiting();
    if (!answered) std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(answered) << "no answer without a refresh";
  EXPECT_GT(wakes.load(), wakesBefore);
  ASSERT_TRUE(host.TakeFrame(frame));
  EXPECT_EQ(frame->pixels[0], 7) << "the frame left is the answer";
  EXPECT_FALSE(host.AnswerWaiting()) << "once a key";
}

// The display's refreshes keep absolute deadlines, are looked at a little after each, and after
// a stall go on from the present rather than catching up in a burst.
TEST(RefreshGrid, KeepsItsDeadlinesAndSkipsWhatAStallMissed) {
  constexpr int64_t kPeriod = 16'667;
  RefreshGrid grid(1'000);
  EXPECT_FALSE(grid.Due(1'000 + ThreadedHost::kTakeLagMicros - 1));
  EXPECT_TRUE(grid.Due(1'000 + ThreadedHost::kTakeLagMicros));
  grid.Presented(1'000 + 900, kPeriod, true);  // a late present keeps the grid
  EXPECT_EQ(grid.next(), 1'000 + kPeriod);
  grid.Presented(1'000 + 2'000, kPeriod, false);  // an answer between refreshes
  EXPECT_EQ(grid.next(), 1'000 + kPeriod);
  grid.Presented(1'000 + 5 * kPeriod, kPeriod, true);  // four refreshes missed
  EXPECT_EQ(grid.next(), 1'000 + 6 * kPeriod);
  EXPECT_EQ(grid.LookAt(), grid.next() + ThreadedHost::kTakeLagMicros);
}

}  // namespace
}  // namespace zentrova::hosts
