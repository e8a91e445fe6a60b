// The program's choice of a front-end: the one named, the one the options and the environment
// ask for, or the first automatic one available.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/front_ends.h"
#include "app/options.h"

namespace zentrova::app {
namespace {

using hosts::RunOptions;

// What the fake front-ends find here.
bool screenHere = false;
bool consoleHere = false;
bool ScreenHere() {
  return screenHere;
}
bool ConsoleHere() {
  return consoleHere;
}
bool Always() {
  return true;
}
bool WantsScreen(const RunOptions& o) {
  return o.root;
}
// The environment names a screen: the options now want it.
bool ScreenFromEnvironment(RunOptions& o, std::string& error) {
  const char* value = std::getenv("FRONT_ENDS_TEST_SCREEN");
  if (value == nullptr) return true;
  if (std::string(value) == "bad") {
    error = "FRONT_ENDS_TEST_SCREEN: bad";
    return false;
  }
  o.root = true;
  return true;
}

const FrontEnd kTable[] = {
    {.name = "screen",
     .help = "",
     .available = ScreenHere,
     .required = WantsScreen,
     .needs = "--root draws on a screen",
     .fromEnvironment = ScreenFromEnvironment},
    {.name = "console", .help = "", .available = ConsoleHere},
    {.name = "virtual", .help = "", .available = Always, .automatic = false},
};

struct Case {
  const char* named;
  bool screen, console, root;
  const char* environment;  // FRONT_ENDS_TEST_SCREEN, nullptr: unset
  const char* chosen;       // nullptr: refused
  const char* message;      // part of the refusal
};

TEST(ChooseFrontEnd, TheNamedOneTheOneAskedForOrTheFirstAvailable) {
  const Case cases[] = {
      {"", true, true, false, nullptr, "screen", ""},
      {"", false, true, false, nullptr, "console", ""},
      {"", false, false, false, nullptr, nullptr, "no display and no terminal"},
      // A front-end named is taken whether or not it finds its screen: it says so itself.
      {"console", false, false, false, nullptr, "console", ""},
      {"virtual", false, false, false, nullptr, "virtual", ""},
      // Options only one front-end carries out pick it, and refuse another one named.
      {"", false, true, true, nullptr, "screen", ""},
      {"screen", false, false, true, nullptr, "screen", ""},
      {"virtual", true, true, true, nullptr, nullptr,
       "--root draws on a screen: not with --virtual"},
      // The environment is asked only while its front-end may be the one.
      {"", false, true, false, "1", "screen", ""},
      {"console", true, true, false, "1", "console", ""},
      {"", true, true, false, "bad", nullptr, "FRONT_ENDS_TEST_SCREEN: bad"},
      {"virtual", true, true, false, "bad", "virtual", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.named) + " " + (c.environment ? c.environment : "-"));
    screenHere = c.screen;
    consoleHere = c.console;
    if (c.environment) {
      setenv("FRONT_ENDS_TEST_SCREEN", c.environment, 1);
    } else {
      unsetenv("FRONT_ENDS_TEST_SCREEN");
    }
    RunOptions o;
    o.frontEnd = c.named;
    o.root = c.root;
    std::string error;
    const FrontEnd* f = ChooseFrontEnd(o, error, kTable);
    if (c.chosen) {
      ASSERT_NE(f, nullptr) << error;
      EXPECT_EQ(f->name, c.chosen);
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(f, nullptr);
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
  unsetenv("FRONT_ENDS_TEST_SCREEN");
}

// Each front-end's flag is an option of the program, and its flag names it.
TEST(FrontEnds, EachFlagNamesItsFrontEnd) {
  ASSERT_GE(FrontEnds().size(), 3u);
  for (const FrontEnd& f : FrontEnds()) {
    const std::string flag = "--" + std::string(f.name);
    const char* argv[] = {"zentrova", flag.c_str()};
    RunOptions o;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(2, argv, o, error)) << error;
    EXPECT_EQ(o.frontEnd, f.name);
    EXPECT_TRUE(f.run || !f.missing.empty()) << flag << ": neither built nor said why";
    const FrontEnd* chosen = ChooseFrontEnd(o, error);
    ASSERT_NE(chosen, nullptr) << error;
    EXPECT_EQ(chosen, &f);
  }
}

}  // namespace
}  // namespace zentrova::app
