// The configuration file: what is written, what is read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/config.h"
#include "state/data_folder.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

TEST(Configuration, DefaultsAreWrittenByteForByte) {
  testing::Machine m;
  EXPECT_EQ(ConfigurationText(m.state),
            "\r\nZentrova configuration file\r\n\r\n"
            "Lngx = 1\r\nLngy = 1\r\nStartupRandomColors = 0\r\nNumberOfVisibleSquares = 7\r\n"
            "chesmt = 0,0,0,0,0,0,0\r\nSqRo = 2,2,2,2,2,2,2\r\nraidel = 5\r\nmoddel = 1\r\n");
  m.state.scene.stepDelay = -12;
  m.state.squares[3].chess = '1';
  EXPECT_NE(ConfigurationText(m.state).find("raidel = -12\r\n"), std::string::npos);
  EXPECT_NE(ConfigurationText(m.state).find("chesmt = 0,0,0,1,0,0,0\r\n"), std::string::npos);
}

TEST(Configuration, LinesAreReadAsKeysAndValues) {
  struct Case {
    const char* line;
    int mirrorsX;
    int visible;
  };
  const Case cases[] = {
      {"lngx=4", 4, 7},
      {"Lngx = 4 ; four", 4, 7},
      {"   ; Lngx = 4", 1, 7},
      {"Lngx : 4", 1, 7},  // the key becomes Lngx4
      {"Number Of Visible Squares = 3", 1, 3},
      {"NUMBEROFVISIBLESQUARES=300", 1, 300 & 0xFF},
      {"Lngx = -2x", -2, 7},
      {"Lngx =", 0, 7},
      {"chesmt = 1,1,1,1,1,1,1", 1, 7},
  };
  for (const Case& c : cases) {
    testing::Machine m;
    ApplyConfigurationLine(m.state, c.line);
    EXPECT_EQ(m.state.scene.mirrorsX, c.mirrorsX) << c.line;
    EXPECT_EQ(m.state.scene.visibleSquares, c.visible) << c.line;
    EXPECT_EQ(m.state.squares[0].chess, '0') << c.line;
  }
}

TEST(Configuration, MissingFileIsWrittenAndAFileIsReadToItsLastLine) {
  testing::Machine m;
  m.state.run.dataFolder = testing::FreshFolder("data");
  LoadConfiguration(m.state);
  std::ifstream written(DataFile(m.state, "zentrova.uco", false), std::ios::binary);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), ConfigurationText(m.state));

  // The last of two lines wins, and a last line without a line end still counts.
  std::ofstream(DataFile(m.state, "zentrova.uco", false), std::ios::binary)
      << "Lngy = 2\r\nStartupRandomColors = 1\r\nLngy = 4";
  LoadConfiguration(m.state);
  EXPECT_EQ(m.state.scene.mirrorsY, 4);
  EXPECT_EQ(m.state.scene.startupRandomColors, 1);
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

TEST(Configuration, ASaveThatCannotBeWrittenLeavesTheOldFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  testing::Machine m;
  m.state.run.dataFolder = testing::FreshFolder("data");
  const auto path = DataFile(m.state, "zentrova.uco", false);
  std::ofstream(path, std::ios::binary) << "Lngx = 4\r\n";
  // The disk is full for the new text: every write of it fails.
  std::filesystem::create_symlink("/dev/full", path.string() + ".new");
  SaveConfiguration(m.state);
  std::ifstream kept(path, std::ios::binary);
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), "Lngx = 4\r\n");
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

// As a screensaver the program reads the user's settings and leaves the file as it was, even
// when they change during the run; with no file it writes none.
TEST(Configuration, TheScreensaverRoleReadsTheFileAndNeverWritesIt) {
  const std::string data = testing::FreshFolder("saver");
  const auto path = std::filesystem::path(data) / "zentrova.uco";
  const std::string mine = "Lngx = 2\r\nraidel = 40\r\n";
  std::ofstream(path, std::ios::binary) << mine;
  auto run = testing::RunProgram({"--screensaver", "--data-dir", data, "--keys", "+ + +1 esc"});
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->state().scene.mirrorsX, 2);   // read
  EXPECT_EQ(run->state().scene.stepDelay, 3);  // two steps faster than the default 5
  std::ifstream kept(path, std::ios::binary);
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), mine);

  std::filesystem::remove(path);
  run = testing::RunProgram({"--screensaver", "--data-dir", data, "--keys", "+1 esc"});
  EXPECT_EQ(run->status, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(data));
}

}  // namespace
}  // namespace zentrova
