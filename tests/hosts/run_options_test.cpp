// The modern options, the key script, and the program's exit status for wrong options.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/options.h"
#include "hosts/shared/key_script.h"
#include "hosts/shared/run_options.h"
#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

// Tests the command line at two levels: the parsers called in-process, and the built program
// started through a shell. Parse puts a program name in front, because the parser expects an argv,
// and returns its verdict with the options and error text filled in. The Program tests take the
// binary's path from ZENTROVA_BIN and skip without it; they judge the run by its exit status, its
// redirected output and what it leaves in its folders.
bool Parse(std::vector<const char*> args, RunOptions& o, std::string& error) {
  args.insert(args.begin(), "zentrova");
  return app::ParseProgramOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(RunOptions, ModernOptionsMixWithTheSystemsOwn) {
  RunOptions o;
  std::string error;
  // Both spellings of a value are used, --run-for=2.5 and --data-dir /tmp/z, with the system's own
  // words dl20 and x345 between them. Those words must come through untouched and in order.
  ASSERT_TRUE(Parse(
      {"dl20", "--headless", "--seed", "7", "x345", "--run-for=2.5", "--data-dir", "/tmp/z",
       "--keys", "g +1 snap:a.png esc", "--stats", "--adapter", "ega", "--present", "surface"},
      o, error))
      << error;
  EXPECT_EQ(o.frontEnd, "headless");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.runFor, 2.5);
  EXPECT_EQ(o.dataDir, "/tmp/z");
  EXPECT_TRUE(o.stats);
  EXPECT_EQ(o.adapter, pc::Adapter::kEga);
  EXPECT_EQ(o.present, PresentPath::kSurface);
  // The script arrives as its steps: no front-end parses it again.
  ASSERT_EQ(o.keys.size(), 4u);
  // The script "g +1 snap:a.png esc" gives a key, a pause, a snapshot and a key, at indices 0 to
  // 3.
  EXPECT_EQ(o.keys[1].kind, ScriptStep::Kind::kPause);
  EXPECT_EQ(o.keys[2].file, "a.png");
  EXPECT_EQ(o.keys[3].key.character, 27);
  // The program name stays at index 0, so the remaining list still has the shape of an argv.
  EXPECT_EQ(o.systemArgs, (std::vector<std::string>{"zentrova", "dl20", "x345"}));
}

TEST(RunOptions, WrongOptionsAreNamed) {
  struct Case {
    std::vector<const char*> args;
    // Text the error must contain: usually the option, but the offending token or file name where
    // that says more.
    std::string named;
  };
  // Some rows hold a value just past a limit: 71 frames a second, display 64, window id
  // 0x20000000. Others break a rule between options, such as --record-scale without --record. In
  // the --bogus row the wrong option comes before --help, so the parse fails before help can end
  // it.
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--seed", "x1"}, "--seed"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed"}, "--seed"},
      {{"--run-for", "0"}, "--run-for"},
      {{"--run-for", "2s"}, "--run-for"},
      {{"--adapter", "cga"}, "--adapter"},
      {{"--present", "opengl"}, "--present"},
      {{"--present"}, "--present"},
      {{"--keys", "g foo"}, "foo"},
      {{"--keys", "+x"}, "+x"},
      {{"--headless=1"}, "--headless"},
      {{"--help=1"}, "--help"},
      {{"--version=x"}, "--version"},
      {{"--bogus", "--help"}, "--bogus"},
      {{"--record", "a.png"}, "a.png"},
      {{"--record", "a"}, "--record"},
      {{"--record"}, "--record"},
      {{"--record", "-", "--record-fps", "71"}, "--record-fps"},
      {{"--record", "-", "--record-fps", "0"}, "--record-fps"},
      {{"--record", "-", "--record-scale", "9"}, "--record-scale"},
      {{"--record-scale", "2"}, "--record-scale"},
      {{"--record-aspect"}, "--record-aspect"},
      {{"--record", "-", "--record-aspect=1"}, "--record-aspect"},
      {{"--window-id", "0"}, "--window-id"},
      {{"--window-id", "0x"}, "--window-id"},
      {{"--window-id", "12ab"}, "--window-id"},
      {{"--window-id", "0x20000000"}, "--window-id"},
      {{"--window-id"}, "--window-id"},
      {{"--root=1"}, "--root"},
      {{"--display", "-1"}, "--display"},
      {{"--display", "64"}, "--display"},
  };
  for (const Case& c : cases) {
    // Fresh options for each row, so a setting accepted in one case cannot influence the next.
    RunOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    // The message carries no newline of its own, which lets the program print it as a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(RunOptions, TheScreensaverRoleAndItsWindow) {
  struct Case {
    std::vector<const char*> args;
    // Empty when no window was named, which keeps that case apart from any id.
    std::optional<uint64_t> windowId;
    bool root, role;
  };
  // 4194317 and 0x40000d are the same number, so the first two window rows differ only in
  // notation. 0X1fffffff is the largest id accepted, one below the value refused in
  // WrongOptionsAreNamed. A window id or --root implies the role without --screensaver, and
  // --terminal does not cancel it.
  const Case cases[] = {
      {{}, std::nullopt, false, false},
      {{"--window-id", "4194317"}, 4194317, false, true},
      {{"--window-id=0x40000d"}, 0x40000d, false, true},
      {{"--window-id", "0X1fffffff"}, 0x1fffffff, false, true},
      {{"--root"}, std::nullopt, true, true},
      {{"--screensaver", "--terminal"}, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.args, o, error)) << error;
    EXPECT_EQ(o.windowId, c.windowId) << error;
    EXPECT_EQ(o.root, c.root);
    EXPECT_EQ(o.ScreensaverRole(), c.role);
  }
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--fullscreen", "--display", "1"}, o, error)) << error;
  EXPECT_EQ(o.display, 1);
}

TEST(RunOptions, HelpAndVersionEndTheParseWhereTheyStand) {
  struct Case {
    std::vector<const char*> args;
    bool help, version;
  };
  // The first of the two options wins: after --version, --help is not read, and after --help,
  // --bogus is no error. "?" is a system word, so it sets neither flag.
  const Case cases[] = {
      {{"--help"}, true, false},
      {{"--version"}, false, true},
      {{"dl20", "--headless", "--help", "--bogus"}, true, false},
      {{"--version", "--help"}, false, true},
      {{"?"}, false, false},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    EXPECT_TRUE(Parse(c.args, o, error)) << error;
    EXPECT_EQ(o.help, c.help) << c.args.back();
    EXPECT_EQ(o.version, c.version) << c.args.back();
  }
}

// Every row of the table parses with its example, and --help shows each with its placeholder.
TEST(RunOptions, EveryRowParsesWithItsExampleAndTheHelpShowsIt) {
  const std::string help = app::ProgramHelp();
  int rows = 0;
  for (const OptionGroup& group : app::ProgramOptions()) {
    EXPECT_NE(help.find(std::string(group.title) + "\n"), std::string::npos) << group.title;
    for (const OptionRow& row : group.rows) {
      const std::string option = "--" + std::string(row.name);
      // A row has both a placeholder and an example, or neither; a flag is a row with neither.
      EXPECT_EQ(row.value.empty(), row.example.empty()) << option;
      // The expected text starts with a line break and two spaces, so a mention of the option
      // inside a description does not count as its row.
      std::string shown = "\n  " + option + (row.value.empty() ? "" : " " + std::string(row.value));
      const size_t at = help.find(shown);
      // Fatal, because the position is used as an index on the next line.
      ASSERT_NE(at, std::string::npos) << shown;
      // The character after the match must end the word; otherwise a longer name or placeholder
      // with the same beginning would pass.
      EXPECT_TRUE(help[at + shown.size()] == ' ' || help[at + shown.size()] == '\n') << shown;
      std::vector<const char*> args = {option.c_str()};
      // This copy owns the characters that args points to, so it has to live until Parse has
      // returned.
      const std::string example(row.example);
      if (!row.value.empty()) args.push_back(example.c_str());
      // The recording's settings go with a recording.
      if (row.name.starts_with("record-")) args.insert(args.begin(), {"--record", "-"});
      RunOptions o;
      std::string error;
      EXPECT_TRUE(Parse(args, o, error)) << option << ": " << error;
      ++rows;
    }
  }
  // Without a lower bound, an empty table would let both loops pass without testing anything.
  EXPECT_GE(rows, 22);
  // Wrapped to fit a terminal, with no space at a line's end.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // The size counts bytes, and a line of exactly 80 still fits.
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
  }
}

// The page's address: name=value comes as --name=value; a bare word that names a flag is that
// flag, any other (a system option, a valued option's bare name) is passed as it stands.
TEST(RunOptions, ThePagesAddressWordsNameTheSameOptions) {
  // "seed" stays bare because it needs a value, and "Stats" because flag names are matched with
  // their case. "--seed=7" already has its final form.
  EXPECT_EQ(app::AddressArguments({"stats", "dl20", "--seed=7", "seed", "Stats", "record-aspect"}),
            (std::vector<std::string>{"--stats", "dl20", "--seed=7", "seed", "Stats",
                                      "--record-aspect"}));
}

TEST(RunOptions, RecordingSettings) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--record", "-", "--record-scale=3", "--record-aspect"}, o, error)) << error;
  EXPECT_EQ(o.record.path, "-");
  // A rate that was not given stays empty instead of taking a default here, so the default can
  // depend on the kind of recording.
  EXPECT_EQ(o.record.fps, std::nullopt);
  EXPECT_EQ(o.record.scale, 3);
  EXPECT_TRUE(o.record.aspect);
#ifdef ZENTROVA_HAVE_GIF
  // The rate comes before the file it applies to, so it can only be judged against the format once
  // both are known. The upper-case extension must still count as GIF.
  ASSERT_TRUE(Parse({"--record-fps", "35", "--record", "Demo.GIF"}, o, error)) << error;
  EXPECT_EQ(o.record.path, "Demo.GIF");
  EXPECT_EQ(o.record.fps, 35);
  // Shorter GIF delays than 2 cs show as a tenth of a second.
  EXPECT_FALSE(Parse({"--record", "a.gif", "--record-fps", "51"}, o, error));
  // GIF delays count in hundredths of a second: 50 pictures a second take 2 each, while 51 would
  // need about 1.96.
  EXPECT_NE(error.find("--record-fps"), std::string::npos) << error;
#else
  EXPECT_FALSE(Parse({"--record", "demo.gif"}, o, error));
  EXPECT_NE(error.find("no GIF support"), std::string::npos) << error;
#endif
}

TEST(KeyScript, TokensTypeWhatThePcKeyboardDelivers) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(
      ParseKeyScript("g + A esc Enter space alt+x alt+o f1 f12 up +2.5 snap:x.txt", steps, error));
  // Eleven keys, a pause and a snapshot. A lone + is a key, while + followed by a number is a
  // pause. Fatal, since the steps are indexed below.
  ASSERT_EQ(steps.size(), 13u);
  // Pairs of character and scan code. Keys that type no character, such as alt+x, f1 and up,
  // deliver character 0 and are told apart by the scan code alone. The scan code names the key,
  // not the letter's case, so A gives 30 just as a would.
  const std::pair<int, int> keys[] = {{'g', 34}, {'+', 13}, {'A', 30}, {27, 1},  {13, 28}, {32, 57},
                                      {0, 45},   {0, 24},   {0, 59},   {0, 134}, {0, 72}};
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(steps[i].kind, ScriptStep::Kind::kKey);
    EXPECT_EQ(steps[i].key.character, keys[i].first) << i;
    EXPECT_EQ(steps[i].key.scan, keys[i].second) << i;
  }
  EXPECT_EQ(steps[11].kind, ScriptStep::Kind::kPause);
  EXPECT_DOUBLE_EQ(steps[11].seconds, 2.5);
  EXPECT_EQ(steps[12].kind, ScriptStep::Kind::kSnap);
  EXPECT_EQ(steps[12].file, "x.txt");
}

// The binary itself: a wrong modern option is one line and status 2, before anything changes.
TEST(Program, WrongModernOptionExitsWithStatus2AndChangesNothing) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  const std::string data = testing::FreshFolder("data");
  // The output goes beside the data folder, not into it, or the check that the folder is empty
  // would fail on the test's own file.
  const std::string out = data + "/../out.txt";
  const std::string command =
      std::string(bin) + " --headless --data-dir " + data + " --bogus >" + out + " 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, so the exit code may be read only once a normal exit is
  // established.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_TRUE(std::filesystem::is_empty(data));
  std::FILE* f = std::fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buffer[512] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  const std::string text(buffer, n);
  EXPECT_NE(text.find("--bogus"), std::string::npos);
  // Both streams went into the same file, so this also shows that nothing else was printed, not
  // even a farewell.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

using zentrova::testing::ReadFile;

// Raw frames on standard output would be written into the terminal that shows the run.
TEST(Program, RawFramesAreRefusedWhereStandardOutputIsTheTerminalsScreen) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  const std::string data = testing::FreshFolder("data");
  const std::string output = testing::FreshFolder("output");
  const std::string err = output + "/err.txt";
  // Standard output is /dev/null here, not a terminal, so the refusal has to follow from
  // --terminal together with --record -. The streams are kept apart because the message is
  // expected on standard error.
  const std::string command = std::string(bin) + " --terminal --record - --data-dir " + data +
                              " >/dev/null 2>" + err + " </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string message = ReadFile(err);
  EXPECT_NE(message.find("--record -"), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
  // The refusal comes before the run has put anything into its data folder.
  EXPECT_TRUE(std::filesystem::is_empty(data));
}

// --help and --version print to standard output and end with status 0; the PC never starts, so
// nothing is written to the data folder.
TEST(Program, HelpAndVersionPrintAndExitWithoutStartingThePc) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  const std::string version = "zentrova 1.19940811\n";
  // Each option is paired with the exact text it must print; the help is compared with what
  // ProgramHelp returns in this process.
  for (const auto& [option, expected] : {std::pair{std::string("--help"), app::ProgramHelp()},
                                         std::pair{std::string("--version"), version}}) {
    // New folders for each option, with the redirected files outside the data folder so that it
    // can be checked for emptiness.
    const std::string data = testing::FreshFolder("data");
    const std::string output = testing::FreshFolder("output");
    const std::string out = output + "/out.txt", err = output + "/err.txt";
    const std::string command = std::string(bin) + " --headless --data-dir " + data + " " + option +
                                " >" + out + " 2>" + err + " </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << option;
    EXPECT_EQ(ReadFile(out), expected);
    EXPECT_EQ(ReadFile(err), "");
    EXPECT_TRUE(std::filesystem::is_empty(data)) << option;
  }
}

TEST(Program, SnapWritesAnIndexedPngAndTheFarewellEndsStandardOutput) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  const std::string folder = testing::FreshFolder("run");
  // The cd makes the relative name a.png land in the test's folder. The quotes keep both script
  // tokens in one argument, and the closing esc ends the run, as no --run-for limits it.
  const std::string command = "cd " + folder + " && " + bin + " --headless --data-dir " + folder +
                              "/data --keys 'snap:a.png esc' >out.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::FILE* f = std::fopen((folder + "/out.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[512] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  // The whole output is compared, so the farewell, with its leading blank line, must be all that
  // reaches standard output. It is far shorter than the buffer, so one read takes it in full.
  EXPECT_EQ(std::string(buffer, n),
            "\nZentrova 1.19940811 \u266B\u263A\u263A\u266B - normal shutdown\n");
#ifdef ZENTROVA_HAVE_PNG
  // Only checked in builds with PNG support, and only for the file being there and not empty.
  EXPECT_GT(std::filesystem::file_size(folder + "/a.png"), 0u);
#endif
}

}  // namespace
}  // namespace zentrova::hosts
