// --stats-log: the pace of a run, read while it runs: a line each second of the host's clock
// with the steps so far, agreeing with the run's own figures at its end.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_system.h"
#include "hosts/headless/headless_host.h"
#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

using zentrova::testing::FreshFolder;
using zentrova::testing::ParsedOptions;

struct PaceLine {
  double seconds;
  unsigned long long steps;
};

std::vector<PaceLine> ReadPace(const std::string& path) {
  std::vector<PaceLine> lines;
  std::ifstream in(path);
  PaceLine line{};
  while (in >> line.seconds >> line.steps) lines.push_back(line);
  return lines;
}

// The scene at the default delay and at dl0: a line each second, the steps growing.
TEST(StatsLog, ALineEachSecondWithTheStepsSoFar) {
  for (const char* delay : {"dl5", "dl0"}) {
    const std::string log = FreshFolder("stats-log") + "/pace.txt";
    RunOptions options =
        ParsedOptions({"--headless", "--seed", "7", "--run-for", "4.5", "--stats-log", log, delay});
    options.dataDir = FreshFolder("data");
    RunStats stats;
    ASSERT_EQ(RunHeadless(options, stats, app::RunSystem), 0);
    const std::vector<PaceLine> lines = ReadPace(log);
    ASSERT_EQ(lines.size(), 5u) << delay;
    EXPECT_EQ(lines[0].steps, 0u);
    for (size_t i = 0; i < lines.size(); ++i) {
      // At the first call into the host after each whole second: a step (or a retrace) later.
      EXPECT_GE(lines[i].seconds, static_cast<double>(i)) << delay;
      EXPECT_LT(lines[i].seconds, static_cast<double>(i) + 0.05) << delay;
      if (i > 0) {
        EXPECT_GT(lines[i].steps, lines[i - 1].steps) << delay;
      }
    }
    EXPECT_LE(lines.back().steps, stats.steps);
  }
}

// While the program waits for a key (Space) there are no calls and so no lines: the one after
// the pause's second is the run's end, with the run's steps.
TEST(StatsLog, APauseWritesNothingUntilItEnds) {
  const std::string log = FreshFolder("stats-log") + "/pace.txt";
  RunOptions options = ParsedOptions({"--headless", "--seed", "7", "--run-for", "4.5", "--keys",
                                      "+1.5 space", "--stats-log", log});
  options.dataDir = FreshFolder("data");
  RunStats stats;
  ASSERT_EQ(RunHeadless(options, stats, app::RunSystem), 0);
  const std::vector<PaceLine> lines = ReadPace(log);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_LT(lines[2].seconds, 2.05);
  EXPECT_DOUBLE_EQ(lines[3].seconds, 4.5);
  EXPECT_EQ(lines[3].steps, stats.steps);
}

TEST(StatsLog, AFileThatCannotBeWrittenSaysSoOnceAndTheRunGoesOn) {
  RunOptions options = ParsedOptions(
      {"--headless", "--seed", "7", "--run-for", "3", "--stats-log", "/nowhere/pace.txt"});
  options.dataDir = FreshFolder("data");
  RunStats stats;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless(options, stats, app::RunSystem), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zentrova: --stats-log /nowhere/pace.txt: No such file or directory; no more lines\n");
  EXPECT_GT(stats.steps, 0u);
}

}  // namespace
}  // namespace zentrova::hosts
