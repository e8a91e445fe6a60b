// Every save of the system (configuration, colour slot, scene slot, picture) against what can go
// wrong on the way: a symbolic link in its place, a full disk, a kill halfway, a read-only
// folder or file. The user's file is always the old one or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "display/color_slots.h"
#include "render/pictures.h"
#include "settings/config.h"
#include "settings/scene_slots.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

namespace fs = std::filesystem;

using testing::FileSizeLimit;
using testing::ReadFile;

// A machine in mode 13h whose data folder and current folder are `folder`.
struct Saver {
  explicit Saver(const fs::path& folder) {
    testing::UseDisplay(m, false);
    m.state.run.dataFolder = folder;
  }
  testing::Machine m;
};

// One save; `variant` changes what it writes, `slot` is the slot it is given (colour and scene
// slots) so that a save can add a slot as well as replace one.
struct SaveCase {
  const char* name;
  const char* file;
  void (*save)(Saver&, int variant, int slot);
};

const SaveCase kSaves[] = {
    {"configuration", "zentrova.uco",
     [](Saver& s, int variant, int) {
       s.m.state.scene.stepDelay = static_cast<int16_t>(variant ? 1234 : 5);
       SaveConfiguration(s.m.state);
     }},
    {"colour slot", kColorSlotFile,
     [](Saver& s, int variant, int slot) {
       s.m.state.palette[0] = static_cast<uint8_t>(variant ? 63 : 1);
       s.m.host.SetKeys(testing::Typed("00" + std::to_string(slot)));
       SaveColorSlot(s.m.state);
     }},
    {"scene slot", kSceneSlotFile,
     [](Saver& s, int variant, int slot) {
       s.m.state.scene.visibleSquares = static_cast<uint8_t>(variant ? 3 : 5);
       s.m.host.SetKeys(testing::Typed("0000" + std::to_string(slot)));
       SaveSceneSlot(s.m.state);
     }},
    {"picture", "zent256.kgf",
     [](Saver& s, int variant, int) {
       // Many runs, so that the picture file is far larger than a buffer of the C library.
       for (int i = 0; i < 64000; ++i) {
         s.m.pc.GraphicsMemory()[i] = static_cast<uint8_t>((i * (variant ? 7 : 3)) % 251);
       }
       SaveGraphicsPicture(s.m.state);
     }},
};

// Pictures are saved in the current folder: each test works inside a folder of its own.
class Saves : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = testing::FreshFolder("data");
    fs::current_path(folder_);
  }
  void TearDown() override { fs::current_path(previous_); }

  // The bytes a save gives after the saves before it, in a folder of their own.
  static std::string Expected(const SaveCase& c, std::initializer_list<std::pair<int, int>> saves) {
    const fs::path here = fs::current_path();
    const fs::path control = testing::FreshFolder("control");
    fs::current_path(control);
    Saver s(control);
    for (const auto& [variant, slot] : saves) c.save(s, variant, slot);
    fs::current_path(here);
    return ReadFile(control / c.file);
  }
  static bool NoPartialFileIn(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".new") return false;
    }
    return true;
  }

  fs::path previous_;
  fs::path folder_;
};

TEST_F(Saves, ASymbolicLinkIsFollowedItsTargetReplacedAndTheLinkKept) {
  for (const SaveCase& c : kSaves) {
    SCOPED_TRACE(c.name);
    const fs::path elsewhere = testing::FreshFolder("elsewhere");
    {
      Saver s(folder_);
      c.save(s, 0, 0);
    }
    fs::rename(folder_ / c.file, elsewhere / c.file);
    // A relative link, as a user's dotfile manager makes them.
    fs::create_symlink(fs::relative(elsewhere / c.file, folder_), folder_ / c.file);
    Saver s(folder_);
    c.save(s, 1, 0);
    EXPECT_TRUE(fs::is_symlink(folder_ / c.file));
    EXPECT_EQ(ReadFile(elsewhere / c.file), Expected(c, {{0, 0}, {1, 0}}));
    EXPECT_TRUE(NoPartialFileIn(folder_));
    EXPECT_TRUE(NoPartialFileIn(elsewhere));
    fs::remove(folder_ / c.file);
  }
}

// The file size limit makes every write past it fail, as a full disk does (for root as well).
TEST_F(Saves, AFullDiskLeavesTheOldFileWhole) {
  for (const SaveCase& c : kSaves) {
    for (const int slot : {0, 1}) {  // a slot replaced, a slot added
      SCOPED_TRACE(::testing::Message() << c.name << ", slot " << slot);
      Saver s(folder_);
      c.save(s, 0, 0);
      const std::string old = ReadFile(folder_ / c.file);
      {
        const FileSizeLimit full(old.size() / 2);
        c.save(s, 1, slot);
      }
      EXPECT_EQ(ReadFile(folder_ / c.file), old);
      EXPECT_TRUE(NoPartialFileIn(folder_));
      fs::remove(folder_ / c.file);
    }
  }
}

TEST_F(Saves, AKillDuringASaveLeavesTheOldFileOrTheNewOne) {
  std::mt19937 rng(17);
  for (const SaveCase& c : kSaves) {
    SCOPED_TRACE(c.name);
    const std::string first = Expected(c, {{0, 0}});
    const std::string second = Expected(c, {{0, 0}, {1, 0}});
    {
      Saver s(folder_);
      c.save(s, 0, 0);
    }
    int whole = 0;
    for (int kill = 0; kill < 25; ++kill) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Saver s(folder_);
        for (int variant = 1;; variant ^= 1) c.save(s, variant, 0);
      }
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(200, 4000)(rng)));
      ::kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      const std::string now = ReadFile(folder_ / c.file);
      EXPECT_TRUE(now == first || now == second) << "kill " << kill << ": " << now.size()
                                                 << " bytes, neither the old file nor the new one";
      whole += now == first || now == second;
    }
    EXPECT_EQ(whole, 25);
    // A partial file a kill left beside the file is no hindrance to the next save.
    Saver s(folder_);
    c.save(s, 1, 0);
    EXPECT_EQ(ReadFile(folder_ / c.file), second);
    fs::remove(folder_ / c.file);
  }
}

// Runs `body` in a child process that may not write to what it may only read: for root, a child
// that has given up root (permission bits do not bind root).
bool AsUnprivileged(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Saves, AReadOnlyFolderOrFileIsLeftAsItWas) {
  for (const SaveCase& c : kSaves) {
    for (const bool folderReadOnly : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.name << (folderReadOnly ? ", folder" : ", file"));
      {
        Saver s(folder_);
        c.save(s, 0, 0);
      }
      const std::string old = ReadFile(folder_ / c.file);
      // The user's own folder and file: for root, those of the user the child becomes.
      if (geteuid() == 0) {
        ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown((folder_ / c.file).c_str(), 65534, 65534), 0);
      }
      const fs::path readOnly = folderReadOnly ? folder_ : folder_ / c.file;
      fs::permissions(readOnly,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      const fs::path folder = folder_;
      ASSERT_TRUE(AsUnprivileged([&] {
        Saver s(folder);
        c.save(s, 1, 0);
        c.save(s, 1, 1);
      }));
      fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
      EXPECT_EQ(ReadFile(folder_ / c.file), old);
      EXPECT_TRUE(NoPartialFileIn(folder_));
      fs::remove(folder_ / c.file);
    }
  }
}

TEST_F(Saves, ADataFolderThatIsAFileIsLeftAsItWas) {
  const fs::path notAFolder = folder_ / "data";
  std::ofstream(notAFolder) << "a file of the user's\n";
  for (const SaveCase& c : kSaves) {
    if (std::strcmp(c.file, "zent256.kgf") == 0) continue;  // saved in the current folder
    SCOPED_TRACE(c.name);
    Saver s(notAFolder);
    ::testing::internal::CaptureStderr();
    c.save(s, 1, 0);
    // One line naming the file and why; the run goes on.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zentrova: cannot save " + (notAFolder / c.file).string() + ": Not a directory\n");
    EXPECT_EQ(ReadFile(notAFolder), "a file of the user's\n");
  }
}

}  // namespace
}  // namespace zentrova
