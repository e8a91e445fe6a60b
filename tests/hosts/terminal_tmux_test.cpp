// The terminal host inside tmux: it shows the same cells and colours as the headless host's
// frames for the same state, and every way out leaves the terminal as it was. Skipped without
// tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "hosts/terminal/screen.h"
#include "hosts/virtual_terminal.h"
#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

using std::chrono::milliseconds;

bool HaveTmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// A folder no other run can have: the same tests may run at once in other checkouts.
std::string UniqueFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zentrova-tmux-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return zentrova::testing::FreshFolder("tmux");
  return pattern;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One tmux server of the test's own, gone with the test.
class Tmux {
 public:
  explicit Tmux(const std::string& folder) : folder_(folder) {
    // Short: a socket's path has room for about 100 characters.
    static int servers = 0;
    socket_ = "zentrova-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
    std::ofstream(folder + "/tmux.conf") << "set -sg escape-time 0\nset -g status off\n";
  }
  ~Tmux() {
    Run("kill-server");
    std::filesystem::remove_all(folder_);
  }

  std::string Run(const std::string& arguments) {
    const std::string command =
        "tmux -L '" + socket_ + "' -f '" + folder_ + "/tmux.conf' " + arguments + " 2>/dev/null";
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }
  // A pane of `columns` x `rows` running `command` under sh, then an idle shell.
  void Start(int columns, int rows, const std::string& command) {
    Run("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " \"" + command + "\"");
  }
  std::string Capture() { return Run("capture-pane -p -e -N -t t"); }
  std::string Display(const std::string& format) {
    std::string out = Run("display-message -p -t t '" + format + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void Keys(const std::string& keys) { Run("send-keys -t t " + keys); }

 private:
  std::string folder_;
  std::string socket_;
};

bool WaitFor(const std::function<bool()>& done, milliseconds limit = milliseconds(8000)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return done();
}

// The first cell where the pane differs from the screen meant, or "" when it shows it.
std::string Difference(const std::string& capture, const TermScreen& screen) {
  testing::VirtualTerminal pane(screen.width, screen.height);
  if (!pane.Play(capture)) return "capture not understood: " + pane.error();
  for (int row = 0; row < screen.height; ++row) {
    for (int column = 0; column < screen.width; ++column) {
      const TermCell shown = testing::VirtualTerminal::Visible(pane.at(column, row));
      const TermCell meant = testing::VirtualTerminal::Visible(screen.at(column, row));
      if (!(shown == meant)) {
        std::ostringstream s;
        s << std::hex << "cell " << std::dec << column << "," << row << std::hex << ": shows U+"
          << uint32_t(shown.glyph) << " " << shown.foreground << "/" << shown.background
          << ", meant U+" << uint32_t(meant.glyph) << " " << meant.foreground << "/"
          << meant.background;
        return s.str();
      }
    }
  }
  return "";
}

struct SameCase {
  const char* name;
  int columns, rows;
  const char* environment;  // how the terminal is named to the program
  ColorDepth depth;
};

class TerminalInTmux : public ::testing::TestWithParam<SameCase> {};

// Each state is held by a pause (Space, then a key script pause) long enough to capture it; the
// key after the pause resumes, the next one is the command. The whole run must end before the
// intro screen comes by itself, 16 s after start-up.
constexpr const char* kScript =
    "space snap:1 +1.5 x d space snap:2 +1.5 x alt+x space snap:3 +1.5 x s space snap:4 +1.5 "
    "x g space snap:5 +1.5 x esc";

TEST_P(TerminalInTmux, ShowsTheHeadlessHostsFramesAndGivesTheTerminalBack) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const SameCase& c = GetParam();

  const auto headless = zentrova::testing::RunProgram({"--seed", "7", "--keys", kScript});
  ASSERT_EQ(headless->snaps.size(), 5u);

  const std::string folder = UniqueFolder();
  Tmux tmux(folder);
  const std::string command = "cd " + folder + " && stty -g >before && " + c.environment + " " +
                              bin + " --terminal --seed 7 --data-dir data --keys '" + kScript +
                              "'; echo \\$? >status; stty -g >after; exec sleep 600";
  tmux.Start(c.columns, c.rows, command);

  for (int state = 1; state <= 5; ++state) {
    SCOPED_TRACE(::testing::Message() << "state " << state);
    TermScreen meant;
    ComposeScreen(headless->snaps.at(std::to_string(state)), {}, c.depth, c.columns, c.rows, meant);
    std::string difference;
    // A state comes a pause (1.5 s) and the program's next command after the last one was
    // seen; under the thread sanitizer the switch to mode D alone takes most of a second.
    const bool same = WaitFor(
        [&] {
          difference = Difference(tmux.Capture(), meant);
          return difference.empty();
        },
        milliseconds(5000));
    EXPECT_TRUE(same) << difference << "\n" << tmux.Run("capture-pane -p -t t");
    if (!same) break;
  }
  ASSERT_TRUE(WaitFor([&] { return !Read(folder + "/after").empty(); }, milliseconds(15000)))
      << tmux.Run("capture-pane -p -t t");
  EXPECT_EQ(Read(folder + "/status"), "0\n");
  EXPECT_EQ(Read(folder + "/after"), Read(folder + "/before"));
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1");
  EXPECT_NE(tmux.Run("capture-pane -p -t t").find("normal shutdown"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalInTmux,
                         ::testing::Values(SameCase{"truecolour_90x30", 90, 30,
                                                    "COLORTERM=truecolor", ColorDepth::kTrue},
                                           SameCase{"linux_console_16_colours_80x50", 80, 50,
                                                    "TERM=linux", ColorDepth::k16}),
                         [](const ::testing::TestParamInfo<SameCase>& info) {
                           return std::string(info.param.name);
                         });

// The colours of a pane's cells as the program set them.
std::set<TermColor> Backgrounds(const std::string& capture, int columns, int rows) {
  testing::VirtualTerminal pane(columns, rows);
  std::set<TermColor> colors;
  if (!pane.Play(capture)) return colors;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) colors.insert(pane.at(column, row).background);
  return colors;
}

TEST(TerminalKeysInTmux, KeysTypedInThePaneReachThePc) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string folder = UniqueFolder();
  Tmux tmux(folder);
  tmux.Start(90, 30,
             "cd " + folder + " && COLORTERM=truecolor " + bin +
                 " --terminal --seed 7 --data-dir data; echo \\$? >status; exec sleep 600");
  const auto halfBlocks = [&] {
    return tmux.Run("capture-pane -p -t t").find("\xe2\x96\x80") != std::string::npos;
  };
  ASSERT_TRUE(WaitFor(halfBlocks));
  // D: the text mode, in cells without half blocks; G: back to graphics.
  tmux.Keys("d");
  EXPECT_TRUE(WaitFor([&] { return !halfBlocks(); }));
  tmux.Keys("g");
  EXPECT_TRUE(WaitFor(halfBlocks));
  // Alt+X as tmux sends it (ESC x): new colours everywhere.
  const std::set<TermColor> before = Backgrounds(tmux.Capture(), 90, 30);
  ASSERT_FALSE(before.empty());
  tmux.Keys("M-x");
  EXPECT_TRUE(WaitFor([&] {
    const std::set<TermColor> now = Backgrounds(tmux.Capture(), 90, 30);
    return !now.empty() && !now.contains(*before.rbegin()) && !now.contains(*before.begin());
  }));
  tmux.Keys("Escape");
  EXPECT_TRUE(WaitFor([&] { return Read(folder + "/status") == "0\n"; }));
}

// The program's process under the pane's shell.
std::string ParentOf(const std::string& pid) {
  const std::string stat = Read("/proc/" + pid + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream rest(stat.substr(close + 2));
  std::string state, ppid;
  rest >> state >> ppid;
  return ppid;
}

// The program's process below the pane's shell (its child or grandchild).
std::string ProgramUnder(const std::string& shell) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (Read("/proc/" + pid + "/comm") != "zentrova\n") continue;
    const std::string parent = ParentOf(pid);
    if (parent == shell || ParentOf(parent) == shell) return pid;
  }
  return "";
}

TEST(TerminalWaysOut, EscSignalsAndSuspendLeaveTheTerminalAsItWas) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string folder = UniqueFolder();
  Tmux tmux(folder);
  tmux.Start(80, 30, "cd " + folder + " && PS1='$ ' exec bash --norc --noprofile");
  const std::string shell = tmux.Display("#{pane_pid}");
  ASSERT_FALSE(shell.empty());
  tmux.Keys("'stty -g >before' Enter");
  ASSERT_TRUE(WaitFor([&] { return !Read(folder + "/before").empty(); }));
  const std::string before = Read(folder + "/before");

  int run = 0;
  // Starts the program and waits until it has the terminal; its pid. In a subshell, so that a
  // stop stops the whole list and the status is the program's own.
  auto start = [&] {
    ++run;
    const std::string n = std::to_string(run);
    tmux.Keys("'(" + std::string(bin) + " --terminal --seed 7 --data-dir data; echo $? >status" +
              n + "; stty -g >after" + n + ")' Enter");
    EXPECT_TRUE(WaitFor([&] { return tmux.Display("#{alternate_on}") == "1"; }));
    std::string pid;
    WaitFor([&] { return !(pid = ProgramUnder(shell)).empty(); });
    return pid;
  };
  auto expectGivenBack = [&](const char* way, const char* status) {
    SCOPED_TRACE(way);
    const std::string after = folder + "/after" + std::to_string(run);
    ASSERT_TRUE(WaitFor([&] { return !Read(after).empty(); }));
    EXPECT_EQ(Read(folder + "/status" + std::to_string(run)), status);
    EXPECT_EQ(Read(after), before);
    EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1");
  };

  start();
  tmux.Keys("Escape");
  expectGivenBack("Esc", "0\n");

  // SIGTERM and SIGHUP end the run as Esc does.
  for (const char* signal : {"TERM", "HUP"}) {
    const std::string pid = start();
    ASSERT_FALSE(pid.empty());
    std::system(("kill -" + std::string(signal) + " " + pid).c_str());
    expectGivenBack(signal, "0\n");
  }

  // SIGQUIT (and so any fatal signal): the terminal back, then the death the signal means.
  {
    const std::string pid = start();
    ASSERT_FALSE(pid.empty());
    std::system(("kill -QUIT " + pid).c_str());
    expectGivenBack("QUIT", "131\n");
  }

  // Ctrl+Z: the terminal is the shell's while stopped, the program's again after fg.
  start();
  tmux.Keys("C-z");
  EXPECT_TRUE(WaitFor([&] { return tmux.Display("#{alternate_on} #{cursor_flag}") == "0 1"; }));
  tmux.Keys("'stty -g >stopped' Enter");
  ASSERT_TRUE(WaitFor([&] { return !Read(folder + "/stopped").empty(); }));
  EXPECT_EQ(Read(folder + "/stopped"), before);
  tmux.Keys("fg Enter");
  EXPECT_TRUE(WaitFor([&] { return tmux.Display("#{alternate_on}") == "1"; }));
  // The picture is painted again, not left blank.
  EXPECT_TRUE(WaitFor([&] {
    const std::string capture = tmux.Run("capture-pane -p -t t");
    return capture.find("\xe2\x96\x80") != std::string::npos;
  }));
  tmux.Keys("Escape");
  expectGivenBack("Ctrl+Z, fg, Esc", "0\n");
}

}  // namespace
}  // namespace zentrova::hosts

namespace zentrova::hosts {
namespace {

TEST(TerminalHost, WithoutADisplayOrATerminalOneLineAndStatus2) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  const std::string folder = UniqueFolder();
  for (const std::string host : {"", "--terminal"}) {
    SCOPED_TRACE(host);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(bin) + " " +
                                host + " --data-dir " + folder + "/data </dev/null >" + folder +
                                "/out 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string out = Read(folder + "/out");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(std::filesystem::exists(folder + "/data"));  // nothing was changed
  }
  std::filesystem::remove_all(folder);
}

// The terminal screensaver: any key ends it (here a letter, which the animation would ignore),
// and the user's settings are never written.
TEST(TerminalWaysOut, AsAScreensaverAnyKeyEndsTheRun) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (!bin) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string folder = UniqueFolder();
  std::filesystem::create_directory(folder + "/data");
  Tmux tmux(folder);
  tmux.Start(80, 30, "cd " + folder + " && PS1='$ ' exec bash --norc --noprofile");
  tmux.Keys("'" + std::string(bin) +
            " --terminal --screensaver --seed 7 --data-dir data; echo $? >status' Enter");
  ASSERT_TRUE(WaitFor([&] { return tmux.Display("#{alternate_on}") == "1"; }));
  tmux.Keys("k");
  ASSERT_TRUE(WaitFor([&] { return !Read(folder + "/status").empty(); }));
  EXPECT_EQ(Read(folder + "/status"), "0\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder + "/data"));
}

}  // namespace
}  // namespace zentrova::hosts
