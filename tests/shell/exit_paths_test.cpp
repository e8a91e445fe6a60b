// Every way out of the headless program: Esc, SIGINT, SIGTERM and SIGHUP all shut down as Esc
// does, with the configuration saved whole, the other files untouched, the farewell line and
// status 0. Runs the program itself, since a signal is a matter of the whole process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace zentrova {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;

struct Ended {
  int status = -1;  // the exit status, or -1 when a signal killed the program
  std::string out;
};

// Runs the program with `args`; sends `signal` (0 for none) once it has run `after`.
Ended RunBinary(const std::vector<std::string>& args, int signal, std::chrono::milliseconds after) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  const std::string outFile = testing::FreshFolder("out") + "/stdout";
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    std::vector<char*> argv{const_cast<char*>(bin)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin, argv.data());
    _exit(127);
  }
  if (signal != 0) {
    std::this_thread::sleep_for(after);
    kill(child, signal);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outFile)};
}

TEST(ExitPaths, EscAndEverySignalShutDownWithTheSettingsSavedAndTheFilesKept) {
  if (!std::getenv("ZENTROVA_BIN")) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  // What an Esc run with the same options leaves: the settings of this run, whole.
  const std::vector<std::string> options = {"vsD", "dl7", "md2"};
  const std::string reference = testing::FreshFolder("reference");
  std::vector<std::string> escArgs = {"--headless", "--data-dir", reference, "--keys", "esc"};
  escArgs.insert(escArgs.end(), options.begin(), options.end());
  ASSERT_EQ(RunBinary(escArgs, 0, {}).status, 0);
  const std::string settings = ReadFile(fs::path(reference) / "zentrova.uco");
  ASSERT_NE(settings.find("raidel = 7\r\n"), std::string::npos);

  const std::string slots(2080, 'x');  // not a slot the program would write: it must stay
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string data = testing::FreshFolder("data");
    std::ofstream(fs::path(data) / "zentrova.vga", std::ios::binary) << slots;
    // A run of days on the virtual clock: it is still animating when the signal comes.
    std::vector<std::string> args = {"--headless", "--data-dir", data, "--run-for", "1000000"};
    args.insert(args.end(), options.begin(), options.end());
    const Ended ended = RunBinary(args, signal, std::chrono::milliseconds(300));
    EXPECT_EQ(ended.status, 0);
    EXPECT_NE(ended.out.find("normal shutdown"), std::string::npos) << ended.out;
    EXPECT_EQ(ReadFile(fs::path(data) / "zentrova.uco"), settings);
    EXPECT_EQ(ReadFile(fs::path(data) / "zentrova.vga"), slots);
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
  }
}

// A data folder that cannot be written, for every command that saves and for the shutdown: the
// run goes on and ends as ever, and what is there stays as it was.
TEST(ExitPaths, ADataFolderThatIsAFileOrReadOnlyIsLeftAsItWas) {
  const std::string keys = "alt+f s 0 0 0 alt+f w 0 0 0 0 0 alt+f s 0 0 1 esc";
  const std::string root = testing::FreshFolder("root");
  const fs::path file = fs::path(root) / "data";
  std::ofstream(file) << "a file of the user's\n";
  const auto run = testing::RunProgram({"--data-dir", file.string(), "--keys", keys});
  EXPECT_EQ(run->status, 0);
  EXPECT_NE(run->out.find("normal shutdown"), std::string::npos);
  EXPECT_EQ(ReadFile(file), "a file of the user's\n");

  const fs::path folder = fs::path(root) / "read-only";
  fs::create_directory(folder);
  const std::string settings = "Lngx = 2\r\n";
  std::ofstream(folder / "zentrova.uco", std::ios::binary) << settings;
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Root writes anywhere: the run is made by a child that has given root up.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const auto ro = testing::RunProgram({"--data-dir", folder.string(), "--keys", keys});
    _exit(ro->status == 0 && ro->out.find("normal shutdown") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(ReadFile(folder / "zentrova.uco"), settings);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zentrova
