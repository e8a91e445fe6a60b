// The terminal host when its terminal fails it: a pty of the test's own that is closed under it
// or never read again. The run ends through its shutdown (the configuration saved), gives the
// terminal back as far as it reads, and its status says who ended it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program in a pty of its own: `controlling` makes the pty its controlling terminal, so that
// closing it sends SIGHUP first; `user` other than -1 runs it as that user.
class ProgramInPty {
 public:
  ProgramInPty(const std::string& folder, bool controlling, uid_t user = static_cast<uid_t>(-1))
      : folder_(folder) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = ptsname(master_);
    const std::string bin = std::getenv("ZENTROVA_BIN");
    const std::string data = folder + "/data";
    const std::string errors = folder + "/stderr";
    pid_ = fork();
    if (pid_ != 0) return;
    close(master_);  // only the test holds the pty's other side: its close hangs it up
    setsid();
    const int terminal = open(slave.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
    const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    if (user != static_cast<uid_t>(-1) && (setgid(user) != 0 || setuid(user) != 0)) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execl(bin.c_str(), bin.c_str(), "--terminal", "--seed", "7", "--data-dir", data.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ~ProgramInPty() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseMaster();
  }

  bool started() const { return master_ >= 0 && pid_ > 0; }
  // Reads what the program writes until it has shown a picture (half blocks).
  bool AwaitPicture() {
    const auto until = Clock::now() + milliseconds(10000);
    std::string seen;
    while (Clock::now() < until) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
      if (seen.find("\xe2\x96\x80") != std::string::npos) return true;
    }
    return false;
  }
  // All the program writes until it closes the pty.
  std::string ReadToEnd() {
    const auto until = Clock::now() + milliseconds(10000);
    std::string seen;
    while (Clock::now() < until) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the program's side is closed
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen;
  }
  // Writes into the program's side of the pty until it takes no more, as a terminal that does
  // not read leaves it.
  bool Fill() {
    const int terminal = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (terminal < 0) return false;
    const std::string junk(4096, 'j');
    ssize_t n;
    while ((n = write(terminal, junk.data(), junk.size())) > 0) {
    }
    // Full already (the program's own frames filled it) counts as full.
    const bool full = n < 0 && errno == EAGAIN;
    close(terminal);
    return full;
  }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // The program's exit status within `limit`, or -1 while it still runs.
  int AwaitExit(milliseconds limit) {
    const auto until = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < until) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return -1;
  }
  int master() const { return master_; }
  pid_t pid() const { return pid_; }
  std::string errors() const { return Read(folder_ + "/stderr"); }

 private:
  std::string folder_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
};

class TerminalFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("ZENTROVA_BIN")) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
    folder_ = zentrova::testing::FreshFolder("terminal-faults");
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool ConfigurationSaved() const {
    return std::filesystem::exists(folder_ + "/data/zentrova.uco");
  }
  std::string folder_;
};

TEST_F(TerminalFaults, TheTerminalClosedEndsTheRunWithOneLineAndStatus1) {
  for (const bool controlling : {false, true}) {
    SCOPED_TRACE(controlling ? "with SIGHUP first" : "without SIGHUP");
    std::filesystem::remove_all(folder_ + "/data");
    ProgramInPty program(folder_, controlling);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.AwaitPicture());
    program.CloseMaster();
    EXPECT_EQ(program.AwaitExit(milliseconds(10000)), 1);
    const std::string errors = program.errors();
    EXPECT_EQ(errors, "zentrova: the terminal went away; the run ended\n");
    EXPECT_TRUE(ConfigurationSaved());
  }
}

// A terminal that no longer reads (suspended, frozen): the run goes on, and an end signal still
// ends it, the terminal's modes given back though the screen's restoring cannot be written.
TEST_F(TerminalFaults, ATerminalThatStopsReadingStillLetsEndSignalsEndTheRun) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    std::filesystem::remove_all(folder_ + "/data");
    ProgramInPty program(folder_, false);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.AwaitPicture());
    // The pty filled up to where it takes no more: every write of the program waits from now on.
    ASSERT_TRUE(program.Fill());
    EXPECT_EQ(program.AwaitExit(milliseconds(0)), -1);  // still running
    kill(program.pid(), sig);
    // Before the bounded way out a blocked terminal held the program until it read again.
    EXPECT_EQ(program.AwaitExit(milliseconds(5000)), 0);
    termios modes{};
    ASSERT_EQ(tcgetattr(program.master(), &modes), 0);
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_EQ(program.errors(), "");
    EXPECT_TRUE(ConfigurationSaved());
  }
}

// The data folder changed under a running program: the save at the end says in one line what it
// could not write and why, the run still ends with its farewell and the status the user's end
// gives. A deleted folder is made again, as on first use.
TEST_F(TerminalFaults, ADataFolderChangedUnderTheRunFailsItsSaveWithOneLine) {
  const std::string data = folder_ + "/data";
  const std::string file = data + "/zentrova.uco";
  struct Fault {
    const char* name;
    std::function<void()> make;
    std::string errors;  // what the run writes on standard error
  };
  const Fault faults[] = {
      {"deleted", [&] { std::filesystem::remove_all(data); }, ""},
      {"a file instead",
       [&] {
         std::filesystem::remove_all(data);
         std::ofstream(data) << "not a folder";
       },
       "zentrova: cannot save " + file + ": Not a directory\n"},
      {"read-only",
       [&] {
         std::filesystem::remove(file);
         std::filesystem::permissions(
             data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       "zentrova: cannot save " + file + ": Permission denied\n"},
  };
  // The superuser writes into a read-only folder all the same: the run is another user's then.
  const uid_t user = geteuid() == 0 ? 65534 : static_cast<uid_t>(-1);
  if (user != static_cast<uid_t>(-1)) {
    ASSERT_EQ(chown(folder_.c_str(), user, user), 0);
  }
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    std::filesystem::remove_all(data);
    ProgramInPty program(folder_, false, user);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.AwaitPicture());
    ASSERT_TRUE(ConfigurationSaved());  // written at start-up where there was none
    fault.make();
    kill(program.pid(), SIGTERM);
    const std::string shown = program.ReadToEnd();
    EXPECT_EQ(program.AwaitExit(milliseconds(10000)), 0);
    EXPECT_NE(shown.find("normal shutdown"), std::string::npos);
    EXPECT_EQ(program.errors(), fault.errors);
    EXPECT_EQ(ConfigurationSaved(), fault.errors.empty());
    std::error_code ignored;
    std::filesystem::permissions(data, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
}

// Standard output a pipe nobody reads any more: the headless run goes on to its end with its files
// saved and says in one line that the world cut its console off; the terminal host, which needs a
// terminal there, refuses before it changes anything.
TEST_F(TerminalFaults, StandardOutputAClosedPipe) {
  struct Case {
    const char* host;
    int status;
    std::string errors;
    bool saved;
  };
  const Case cases[] = {
      {"--headless", 1, "zentrova: cannot write the console: Broken pipe\n", true},
      {"--terminal", 2,
       "zentrova: the terminal host needs standard input and output on a terminal\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::filesystem::remove_all(folder_ + "/data");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    close(out[0]);
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string slave = ptsname(terminal);
    const std::string bin = std::getenv("ZENTROVA_BIN");
    const std::string data = folder_ + "/data";
    const std::string errors = folder_ + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      close(terminal);
      setsid();
      dup2(open(slave.c_str(), O_RDWR | O_NOCTTY), STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      execl(bin.c_str(), bin.c_str(), c.host, "--seed", "7", "--run-for", "0.5", "--data-dir",
            data.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(terminal);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(Read(errors), c.errors);
    EXPECT_EQ(ConfigurationSaved(), c.saved);
  }
}

}  // namespace
}  // namespace zentrova::hosts
