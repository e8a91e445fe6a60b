// Start-up and shutdown, run as whole programs on the headless host.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/mixing.h"
#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::RunProgram;

// Compared with the whole console output, so anything else printed during a normal run fails the
// test too.
const std::string kFarewell = "\nZentrova 1.19940811 \u266B\u263A\u263A\u266B - normal shutdown\n";

TEST(StartUp, WithoutVgaPrintsOnlyTheRefusalAndChangesNothing) {
  const std::string data = testing::FreshFolder("data");
  auto run = RunProgram({"--adapter", "ega", "--data-dir", data, "--keys", "esc"});
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->out, "\n\n...Zentrova: VGA is required...\n\n");
  // The folder was empty at the start, so this shows that the refusal comes before the
  // configuration file is written.
  EXPECT_TRUE(std::filesystem::is_empty(data));
  pc::Pc& pc = *run->session.pc;
  EXPECT_EQ(pc.GetVideoMode(), 3);
  EXPECT_TRUE(pc.CursorVisible());
  EXPECT_EQ(pc.TypematicRate(), 10);  // the fast rate was never set
}

TEST(StartUp, FirstSceneIsDrawnInMode13hAndTheRunEndsWithTheFarewell) {
  auto run = RunProgram({"--seed", "1", "--keys", "snap:first esc"});
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->out, kFarewell);
  // An ASSERT, because operator[] below would quietly create an empty frame if the snapshot were
  // missing.
  ASSERT_TRUE(run->snaps.count("first"));
  const pc::Frame& first = run->snaps["first"];
  EXPECT_EQ(first.mode, 0x13);
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 200);
  // Seven diamonds over the background: only background and square colours are on screen.
  int background = 0;
  for (const uint8_t p : first.pixels) {
    // 128 is the background; 1 to 127 are the colours of the squares. Colour 0 counts as a
    // failure.
    EXPECT_TRUE(p == 128 || (p >= 1 && p <= 127)) << int{p};
    background += p == 128;
  }
  EXPECT_GT(background, 0);
  // 64000 is 320 x 200, the whole screen, so at least one pixel must belong to a square.
  EXPECT_LT(background, 64000);
  EXPECT_TRUE(std::filesystem::exists(run->state().run.dataFolder / "zentrova.uco"));
}

TEST(StartUp, ShutdownSavesTheConfiguration) {
  // Start-up writes the file with the delay it starts with (5); only the save at shutdown can
  // leave the delay that two '+' made.
  auto run = RunProgram({"--seed", "1", "--keys", "+ + esc"});
  EXPECT_EQ(run->status, 0);
  // Each '+' takes one off the delay: 5 - 2 = 3.
  EXPECT_EQ(run->state().scene.stepDelay, 3);
  // Opened as binary so that the CR LF line ends reach the search below unchanged. Searching with
  // both line ends pins the whole line, so a value such as 30 would not match.
  std::ifstream file(run->state().run.dataFolder / "zentrova.uco", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  EXPECT_NE(text.find("\r\nraidel = 3\r\n"), std::string::npos) << text;
}

// Builds the run by hand instead of with RunProgram, because the PC has to be changed after
// MakeSession has created it and before RunSession starts the program.
TEST(StartUp, ShutdownPutsBackTheModeDacAndAttributeTableItFound) {
  // A PC that was not in its boot state: 40-column text, its own colours.
  testing::ProgramRun run;
  hosts::RunOptions options;
  options.dataDir = testing::FreshFolder("data");
  options.systemArgs = {"zentrova"};
  std::vector<hosts::ScriptStep> script;
  std::string error;
  ASSERT_TRUE(hosts::ParseKeyScript("+1 esc", script, error));
  run.host = std::make_unique<hosts::HeadlessHost>(std::move(script), std::nullopt);
  run.session = app::MakeSession(*run.host, options);
  pc::Pc& pc = *run.session.pc;
  pc.SetVideoMode(1);
  uint8_t dac[768];
  // Gives a recognisable pattern within the DAC's six-bit range, 0 to 63: i = 9 gives 63, and i =
  // 10 gives 70 % 64 = 6.
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7) % 64);
  pc.WriteDac(dac);
  uint8_t attributes[17];
  // Counts down from 63 to 47, so no two registers hold the same value and a swapped pair would
  // show.
  for (int i = 0; i < 17; ++i) attributes[i] = static_cast<uint8_t>(63 - i);
  pc.SetPaletteRegisters(attributes);

  EXPECT_EQ(app::RunSession(run.session, *run.host, options, run.stats), 0);

  pc::Frame after;
  // Taken after RunSession has returned, so the frame holds what shutdown left behind.
  pc.Snapshot(after);
  EXPECT_EQ(after.mode, 1);
  EXPECT_EQ(after.width, 40);
  EXPECT_TRUE(std::equal(std::begin(dac), std::end(dac), after.dac.begin()));
  EXPECT_TRUE(std::equal(std::begin(attributes), std::end(attributes), after.attributes.begin()));
  EXPECT_TRUE(after.cursorVisible);
  // The Esc that ended the run must have been consumed, not left for whatever runs next.
  EXPECT_TRUE(pc.KeyboardEmpty());
}

TEST(StartUp, EndingFromOutsideShutsDownAsEscDoes) {
  // The script runs out while the program waits in the main loop: same ending as Esc.
  auto run = RunProgram({"--seed", "3", "--keys", "+2"});
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->out, kFarewell);
  EXPECT_EQ(run->last.mode, 3);
}

TEST(StartUp, RunForEndsTheRunOnTheVirtualClock) {
  auto run = RunProgram({"--seed", "3", "--run-for", "30"});
  EXPECT_EQ(run->out, kFarewell);
  // Micros() counts microseconds, so 30 s is 30,000,000. The run may not end early, and may
  // overrun by less than 0.1 s.
  EXPECT_GE(run->host->Micros(), 30'000'000);
  EXPECT_LT(run->host->Micros(), 30'100'000);
  EXPECT_GT(run->stats.steps, 0u);
}

TEST(StartUp, SameSeedAndScriptGiveTheSameScreens) {
  auto a = RunProgram({"--seed", "42", "--keys", "+3 snap:s esc"});
  auto b = RunProgram({"--seed", "42", "--keys", "+3 snap:s esc"});
  auto c = RunProgram({"--seed", "43", "--keys", "+3 snap:s esc"});
  EXPECT_TRUE(a->snaps["s"] == b->snaps["s"]);
  // A different seed has to change the picture; without this check, a program that ignored the
  // seed would pass.
  EXPECT_FALSE(a->snaps["s"] == c->snaps["s"]);
}

TEST(StartUp, OptionHelpIsPrintedAndEndsTheProgram) {
  auto run = RunProgram({"?", "--keys", "x enter"});
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->out,
            "Zentrova 1.19940811 by Ovrin Korvan \u266B\u263A\u263A\u266B\n\n"
            "Command line parameters:\n\n"
            " [?|/?] -- this help\n"
            "Cmd line run exmpl: Zentrova wi4 wk5 h312\n\n"
            "...press Enter or Esc...\n");
  // RunProgram gave the run a fresh folder, so an empty one means that the help path wrote no
  // configuration.
  EXPECT_TRUE(std::filesystem::is_empty(run->state().run.dataFolder));
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

TEST(StartUp, InATextModeAtMostFourSquaresShowInTheirOwnColourBlocks) {
  auto run = testing::RunProgram({"--seed", "1", "vsD", "--keys", "snap:first esc"});
  const State& s = run->state();
  // vsD asks for four squares, which is also the text mode's maximum, so the request passes uncut.
  EXPECT_EQ(s.scene.visibleSquares, 4);
  EXPECT_EQ(s.scene.maxSquares, 4);
  EXPECT_EQ(s.scene.plotCapacity, 5000);
  EXPECT_EQ(s.squares[1].colorBase, 16);
  const pc::Frame& first = run->snaps["first"];
  EXPECT_FALSE(first.graphics);
  EXPECT_EQ(first.width, 80);
  EXPECT_EQ(first.height, 25);
  for (int cell = 0; cell < 80 * 25; ++cell) {
    // A text cell is two bytes, the character and then its attribute. 219 is the full block of
    // code page 437, which shows only the foreground colour; an attribute of at most 15 keeps the
    // background black and blinking off.
    EXPECT_EQ(first.text[2 * cell], 219);
    EXPECT_LE(first.text[2 * cell + 1], 15);
  }
}

TEST(StartUp, LeavingFrom80x50ToMode3SetsNoModeAndKeepsTheRows) {
  auto run = testing::RunProgram({"--seed", "1", "--keys", "q esc"});
  EXPECT_EQ(run->last.mode, 3);
  // The mode number is 3 with 25 rows and with 50, so only the height shows that no mode was set
  // on the way out.
  EXPECT_EQ(run->last.height, 50);
}

// Values from the options and the configuration file that break the limits never reach the
// screen: the sanitizers and the frame-buffer bounds would catch a stray write.
TEST(StartUp, SettingsThatBreakTheLimitsStillGiveAWorkingScene) {
  struct Case {
    std::vector<std::string> args;
    const char* config;
  };
  // Each case pairs command-line options with the text of a configuration file, so that bad values
  // arrive by either way or by both at once.
  const Case cases[] = {
      {{"x1999", "y2-300", "t31", "y3999"}, ""},
      {{"xm320", "ym200"}, ""},
      {{"vsS", "xm40", "ym24"}, ""},
      {{}, "Lngx = 0\r\nLngy = 3\r\n"},
      {{}, "Lngx = 400\r\nLngy = -2\r\nNumberOfVisibleSquares = 0\r\n"},
      {{"vsQ"}, "NumberOfVisibleSquares = 200\r\n"},
      {{"t11", "x1320", "y1200", "xm2"}, ""},
      {{"x70", "y7-61", "md3", "dl0"}, ""},
  };
  for (const Case& c : cases) {
    const std::string data = testing::FreshFolder("data");
    // The file has to be there before the run starts. Binary mode writes the CR LF as given, and
    // an empty config still leaves an empty file.
    std::FILE* f = std::fopen((data + "/zentrova.uco").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(c.config, f);
    std::fclose(f);
    auto args = c.args;
    args.insert(args.end(), {"--seed", "5", "--data-dir", data, "--run-for", "3"});
    auto run = testing::RunProgram(args);
    EXPECT_EQ(run->status, 0);
    const Scene& sc = run->state().scene;
    EXPECT_GE(sc.visibleSquares, 1);
    EXPECT_LE(sc.visibleSquares, sc.maxSquares);
    // A mirror count is 1 or a positive even number: 2 and 4 pass, while 0, 3 and negative counts
    // fail.
    EXPECT_TRUE(sc.mirrorsX == 1 || (sc.mirrorsX > 0 && sc.mirrorsX % 2 == 0));
    EXPECT_TRUE(sc.mirrorsY == 1 || (sc.mirrorsY > 0 && sc.mirrorsY % 2 == 0));
    EXPECT_FALSE(LayoutExceedsLimits(run->state()));
    // The scene must also have moved, not merely have been set up within its limits.
    EXPECT_GT(run->stats.steps, 0u) << c.config;
  }
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

// A rectangle asked for on the command line stays a rectangle: only the size that breaks a limit
// is corrected (t11 alone has no height), and the file keeps the kind at exit.
TEST(StartUp, ARectangleFromTheOptionsKeepsItsKindAndTheSizesThatFit) {
  struct Case {
    std::vector<std::string> args;
    int kind, width, height;
  };
  // In x1400 the first digit names square 1 and the rest is the size. With y130 that asks for 400
  // x 30; the width is cut to the screen's 320 and the height of 30 stays. A width given alone
  // also sets the height (x1120 gives 120 x 120), while a height given alone leaves the width at
  // 61. In text mode the height of 61 is cut to the 25 rows.
  const Case cases[] = {
      {{"t11"}, '1', 61, 61},
      {{"t11", "x1120"}, '1', 120, 120},
      {{"t11", "y140"}, '1', 61, 40},
      {{"t11", "x1400", "y130"}, '1', 320, 30},
      {{"t11", "x130", "y120", "vsD"}, '1', 30, 20},
      {{"t11", "vsD"}, '1', 61, 25},
  };
  for (const Case& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"--seed", "3", "--keys", "snap:first esc"});
    auto run = testing::RunProgram(args);
    const Square& q = run->state().squares[0];
    // Names the failing case by its options, since the loop runs them all in one test.
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(q.kind, c.kind) << label;
    EXPECT_EQ(q.width, c.width) << label;
    EXPECT_EQ(q.height, c.height) << label;
    // On screen: square 1 covers exactly width x height cells.
    const pc::Frame& first = run->snaps.at("first");
    int covered = 0;
    for (int cell = 0; cell < first.width * first.height; ++cell) {
      // The colour tells which squares cover the cell, as a bit set; bit 0 is square 1, so each
      // cell adds 0 or 1. Cells where other squares overlap it still count. In text the colour is
      // the low four bits of the attribute.
      covered += first.graphics ? GraphicsSetOfColor(first.pixels[cell]) & 1
                                : TextSetOfColor(first.text[2 * cell + 1] & 15) & 1;
    }
    EXPECT_EQ(covered, c.width * c.height) << label;
    std::ifstream file(run->state().run.dataFolder / "zentrova.uco", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    // The first entry is the kind of square 1. It is the same in every case, because correcting a
    // size must not change the kind.
    EXPECT_NE(text.find("SqRo = 1,2,2,2,2,2,2\r\n"), std::string::npos) << label;
  }
}

}  // namespace
}  // namespace zentrova
