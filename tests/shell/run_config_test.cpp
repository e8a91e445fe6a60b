// What the modern options ask of the system reaches StartUp as one RunConfig.

#include <gtest/gtest.h>

#include "app/options.h"
#include "app/run_system.h"
#include "state/data_folder.h"

namespace zentrova {
namespace {

// Puts a program name in front, since the parser takes a whole argv, and turns the parsed options
// into a RunConfig. A failed parse is recorded with its message but does not stop the test.
RunConfig ConfigOf(std::vector<const char*> args) {
  args.insert(args.begin(), "zentrova");
  hosts::RunOptions options;
  std::string error;
  EXPECT_TRUE(app::ParseProgramOptions(static_cast<int>(args.size()), args.data(), options, error))
      << error;
  return app::RunConfigOf(options);
}

TEST(RunConfig, TheOptionsInTheSystemsTerms) {
  const RunConfig saver = ConfigOf(
      {"dl20", "--seed", "9", "--adapter", "ega", "--screensaver", "--data-dir", "/tmp/z", "x345"});
  EXPECT_EQ(saver.machine.seed, 9u);
  EXPECT_EQ(saver.machine.adapter, pc::Adapter::kEga);
  // The named options and their values are taken out; the program name stays first and the rest
  // keep their order.
  EXPECT_EQ(saver.args, (std::vector<std::string>{"zentrova", "dl20", "x345"}));
  EXPECT_EQ(saver.dataFolder, std::filesystem::path("/tmp/z"));
  EXPECT_TRUE(saver.configurationReadOnly);
  // The window's screensaver options are the role too.
  EXPECT_TRUE(ConfigOf({"--root"}).configurationReadOnly);

  const RunConfig plain = ConfigOf({});
  EXPECT_EQ(plain.machine.seed, std::nullopt);
  EXPECT_EQ(plain.machine.adapter, pc::Adapter::kVga);
  // Compared with a fresh call rather than a fixed path, because the default folder depends on the
  // environment.
  EXPECT_EQ(plain.dataFolder, DefaultDataFolder());
  EXPECT_FALSE(plain.configurationReadOnly);
}

}  // namespace
}  // namespace zentrova
