// The screensaver's command line as Windows gives it, and the options it becomes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/front_ends.h"
#include "app/options.h"
#include "hosts/win32/saver_arguments.h"

namespace zentrova::hosts {
namespace {

using Role = SaverRequest::Role;
using Args = std::vector<std::string>;

// The consumed count tells the caller where to go on: "-C 655 --data-dir" takes two arguments and
// leaves --data-dir, while "/c dl5" takes one because dl5 is no number. No request, nothing
// consumed and an empty error together mean that the argument is not the saver's, which is
// different from a malformed request.
TEST(SaverArguments, RequestsInEitherCaseWithTheNumberAfterAColonOrAsTheNextArgument) {
  const struct {
    Args args;  // from argument 1
    std::optional<SaverRequest> expected;
    size_t consumed;
  } cases[] = {
      {{"/s"}, SaverRequest{Role::kRun, {}}, 1},
      {{"-S"}, SaverRequest{Role::kRun, {}}, 1},
      {{"/p", "1180"}, SaverRequest{Role::kPreview, 1180}, 2},
      {{"/P:1180"}, SaverRequest{Role::kPreview, 1180}, 1},
      {{"-p", "4294967295"}, SaverRequest{Role::kPreview, 4294967295u}, 2},
      {{"/c"}, SaverRequest{Role::kConfigure, {}}, 1},
      {{"/c:655"}, SaverRequest{Role::kConfigure, 655}, 1},
      {{"-C", "655", "--data-dir"}, SaverRequest{Role::kConfigure, 655}, 2},
      {{"/c", "dl5"}, SaverRequest{Role::kConfigure, {}}, 1},  // a system option stays one
      {{"--screensaver"}, std::nullopt, 0},
      {{"/start"}, std::nullopt, 0},
      {{"/x"}, std::nullopt, 0},
      {{"s"}, std::nullopt, 0},
      {{"/"}, std::nullopt, 0},
      {{"/?"}, std::nullopt, 0},  // the system's own help
      {{}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // Argument 0 is the program's name, so parsing starts at index 1.
    Args args = {"zentrova.scr"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The row without arguments leaves only the name, and args[1] would then be out of range.
    SCOPED_TRACE(args.size() > 1 ? args[1] : "(none)");
    // A value no row expects, so the parser must write the count even when it takes nothing.
    size_t consumed = 99;
    std::string error;
    EXPECT_EQ(ParseSaverRequest(args, 1, consumed, error), c.expected);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(error, "");
  }
}

// A missing window and an unreadable number get separate messages. Handle 0 counts as missing, and
// so does a following argument that is no number. The last row's twenty nines exceed the largest
// 64-bit value, 18446744073709551615, and must be refused rather than wrapped. Messages repeat the
// option as it was typed, in its own case.
TEST(SaverArguments, APreviewNeedsItsWindowAndANumberMustBeOne) {
  const struct {
    Args args;
    const char* error;
  } cases[] = {
      {{"/p"}, "/p: no preview window given (/p HWND)"},
      {{"-P", "--data-dir"}, "-P: no preview window given (-P HWND)"},
      {{"/p:0"}, "/p: no preview window given (/p HWND)"},
      {{"/p:"}, "/p: bad window handle ''"},
      {{"/p:12x"}, "/p: bad window handle '12x'"},
      {{"/c:99999999999999999999"}, "/c: bad window handle '99999999999999999999'"},
  };
  for (const auto& c : cases) {
    Args args = {"zentrova.scr"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args[1]);
    size_t consumed = 0;
    std::string error;
    EXPECT_EQ(ParseSaverRequest(args, 1, consumed, error), std::nullopt);
    EXPECT_EQ(error, c.error);
  }
}

// With anywhere false, only a program name ending in .scr, in either case, has its request
// translated; with true, any name does. The new options go right after the name and the remaining
// arguments keep their order. A .scr started without a request opens the settings by typing F4,
// whereas another name without one stays unchanged even when anywhere is true. The handle given
// with /c is dropped.
TEST(SaverArguments, TheScrNameOrAWindowsBuildTurnsTheRequestIntoOptions) {
  const struct {
    Args args;
    bool anywhere;
    Args expected;
  } cases[] = {
      {{"C:\\Windows\\zentrova.scr", "/s"},
       false,
       {"C:\\Windows\\zentrova.scr", "--win32", "--screensaver", "--fullscreen"}},
      {{"ZENTROVA.SCR", "/p", "1180", "--data-dir", "d"},
       false,
       {"ZENTROVA.SCR", "--win32", "--parent-window", "1180", "--data-dir", "d"}},
      {{"/opt/zentrova.scr"}, false, {"/opt/zentrova.scr", "--win32", "--keys", "f4"}},
      {{"zentrova.scr", "--data-dir", "d"},
       false,
       {"zentrova.scr", "--win32", "--keys", "f4", "--data-dir", "d"}},
      {{"zentrova.scr", "/c:655"}, false, {"zentrova.scr", "--win32", "--keys", "f4"}},
      {{"zentrova", "/s"}, false, {"zentrova", "/s"}},
      {{"zentrova.exe", "/s"}, true, {"zentrova.exe", "--win32", "--screensaver", "--fullscreen"}},
      {{"zentrova.exe", "dl5"}, true, {"zentrova.exe", "dl5"}},
      {{"zentrova.exe"}, true, {"zentrova.exe"}},
      {{"scr"}, false, {"scr"}},
      {{".scr/zentrova"}, false, {".scr/zentrova"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
    // The rewrite works in place, so it gets a copy of the constant row.
    Args args = c.args;
    std::string error;
    EXPECT_TRUE(RewriteSaverCommandLine(args, c.anywhere, error)) << error;
    EXPECT_EQ(args, c.expected);
  }
  // A malformed request makes the rewrite fail and passes on the parser's message.
  Args bad = {"zentrova.scr", "/p"};
  std::string error;
  EXPECT_FALSE(RewriteSaverCommandLine(bad, false, error));
  EXPECT_EQ(error, "/p: no preview window given (/p HWND)");
}

// Runs the whole path from argv through the rewrite to the parsed options, so a rewritten option
// that the option parser does not know would show up here.
TEST(SaverArguments, TheProgramTakesEachRoleAsTheWin32Window) {
  const auto parse = [](std::vector<const char*> argv, RunOptions& options) {
    std::string error;
    EXPECT_TRUE(
        app::ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error))
        << error;
    return options;
  };
  RunOptions run;
  parse({"zentrova.scr", "/S"}, run);
  EXPECT_EQ(run.frontEnd, "win32");
  EXPECT_TRUE(run.ScreensaverRole());
  EXPECT_TRUE(run.fullscreen);

  RunOptions preview;
  parse({"zentrova.scr", "/p", "1180"}, preview);
  EXPECT_EQ(preview.frontEnd, "win32");
  EXPECT_EQ(preview.parentWindow, 1180u);
  EXPECT_TRUE(preview.ScreensaverRole());  // the configuration is never written

  RunOptions settings;
  parse({"zentrova.scr"}, settings);
  EXPECT_EQ(settings.frontEnd, "win32");
  EXPECT_FALSE(settings.ScreensaverRole());  // what is set there is saved for the saver
  // Must hold before keys[0] is read. The single step comes from the "--keys f4" that the rewrite
  // adds.
  ASSERT_EQ(settings.keys.size(), 1u);
  EXPECT_EQ(settings.keys[0].key.scan, 62);  // F4: the settings screen

  // --parent-window alone asks for the Win32 window; another front-end is refused.
  RunOptions named;
  std::string error;
  const char* argv[] = {"zentrova", "--terminal", "--parent-window", "1180"};
  // Parsing accepts the combination; the conflict is found only when the front-end is chosen,
  // which then gives null and an error.
  ASSERT_TRUE(app::ParseProgramOptions(4, argv, named, error)) << error;
  EXPECT_EQ(app::ChooseFrontEnd(named, error), nullptr);
  EXPECT_EQ(error, "--parent-window draws into a Windows window: not with --terminal");
}

}  // namespace
}  // namespace zentrova::hosts
