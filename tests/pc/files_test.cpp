// The one writer of whole files: a replaced file is the new one, whole, at the end of its links
// and with its old permission bits; a failed one is the old one, whole, and nothing is left
// beside it.
#include "pc/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/test_support.h"

namespace zentrova::pc {
namespace {

namespace fs = std::filesystem;

using testing::FileSizeLimit;
using testing::ReadFile;

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The names in a folder: nothing but what a test made may be there after a save.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::FreshFolder("files");
    elsewhere_ = testing::FreshFolder("elsewhere");
    oldMask_ = ::umask(022);
  }
  void TearDown() override { ::umask(oldMask_); }

  fs::path folder_;
  fs::path elsewhere_;  // a dotfiles repository, say
  mode_t oldMask_ = 0;
};

// How the path that is saved to is laid out before the save.
struct Layout {
  const char* name;
  // Makes `path` (in `folder`) and gives the file that must get the bytes.
  fs::path (*make)(const fs::path& path, const fs::path& elsewhere);
  bool existed;  // whether that file held bytes before
};

const Layout kLayouts[] = {
    {"a new file", [](const fs::path& path, const fs::path&) { return path; }, false},
    {"a file",
     [](const fs::path& path, const fs::path&) {
       Put(path, "old bytes");
       return path;
     },
     true},
    {"a relative link",
     [](const fs::path& path, const fs::path& elsewhere) {
       Put(elsewhere / "real", "old bytes");
       fs::create_symlink(fs::relative(elsewhere / "real", path.parent_path()), path);
       return elsewhere / "real";
     },
     true},
    {"a link to a link",
     [](const fs::path& path, const fs::path& elsewhere) {
       Put(elsewhere / "real", "old bytes");
       fs::create_symlink("real", elsewhere / "hop");
       fs::create_symlink(elsewhere / "hop", path);
       return elsewhere / "real";
     },
     true},
    {"a link to no file yet",
     [](const fs::path& path, const fs::path& elsewhere) {
       fs::create_symlink(elsewhere / "real", path);
       return elsewhere / "real";
     },
     false},
};

TEST_F(Files, TheFileAtTheEndOfTheLinksGetsTheNewBytesAndTheLinksStay) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const fs::path path = folder_ / layout.name;
    const fs::path real = layout.make(path, elsewhere_);
    const std::set<std::string> here = NamesIn(folder_), there = NamesIn(elsewhere_);
    // Far more than a buffer of the C library, so that the bytes reach the file in parts.
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);

    int error = -1;
    ASSERT_TRUE(ReplaceFile(path, bytes, &error));
    EXPECT_EQ(error, -1);  // told only on a failure
    EXPECT_EQ(ReadFile(real), bytes);
    EXPECT_EQ(fs::is_symlink(path), path != real);
    if (!layout.existed) {
      EXPECT_EQ(ModeOf(real), 0644u);  // 0666 less the umask
    }
    // Nothing beside it: the temporary took the file's place.
    std::set<std::string> nowHere = here, nowThere = there;
    (real.parent_path() == folder_ ? nowHere : nowThere).insert(real.filename().string());
    EXPECT_EQ(NamesIn(folder_), nowHere);
    EXPECT_EQ(NamesIn(elsewhere_), nowThere);

    fs::remove_all(folder_);
    fs::remove_all(elsewhere_);
    fs::create_directories(folder_);
    fs::create_directories(elsewhere_);
  }
}

TEST_F(Files, AReplacedFileKeepsItsPermissionBitsWhateverTheUmask) {
  const fs::path path = folder_ / "zentrova.uco";
  const fs::path link = folder_ / "link";
  fs::create_symlink("zentrova.uco", link);
  for (const mode_t mode : {0600u, 0640u, 0666u, 0755u}) {
    for (const mode_t mask : {022u, 077u}) {
      SCOPED_TRACE(::testing::Message() << std::oct << "mode " << mode << ", umask " << mask);
      Put(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      ::umask(mask);
      ASSERT_TRUE(ReplaceFile(link, "new"));
      EXPECT_EQ(ReadFile(path), "new");
      EXPECT_EQ(ModeOf(path), mode);
    }
  }
}

// Saves `path` in a child process that permission bits bind: for root, one that has given up
// root. Gives the child's errno of the failure, 0 when it replaced the file, -1 when it did not
// run.
int UnprivilegedError(const fs::path& path) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    int error = 0;
    _exit(ReplaceFile(path, "new bytes", &error) ? 0 : error);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Files, AReadOnlyFolderOrFileIsLeftAsItWas) {
  const fs::path path = folder_ / "colours.pal";
  for (const bool folderReadOnly : {true, false}) {
    SCOPED_TRACE(folderReadOnly ? "folder" : "file");
    Put(path, "old bytes");
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    const fs::path readOnly = folderReadOnly ? folder_ : path;
    ASSERT_EQ(::chmod(readOnly.c_str(), folderReadOnly ? 0555 : 0444), 0);
    EXPECT_EQ(UnprivilegedError(path), EACCES);
    ASSERT_EQ(::chmod(readOnly.c_str(), folderReadOnly ? 0755 : 0644), 0);
    EXPECT_EQ(ReadFile(path), "old bytes");
    EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"colours.pal"});
  }
}

// The file size limit makes every write past it fail, as a full disk does (for root as well).
TEST_F(Files, AFailedSaveSaysWhyAndLeavesTheOldFileWholeAndNothingBesideIt) {
  struct Case {
    const char* name;
    size_t size;  // of the new bytes
    int error;    // the errno the caller is given
    void (*before)(const fs::path& path);
  };
  const Case kCases[] = {
      // Bytes that still fit the C library's buffer fail only when it is flushed at the commit;
      // more fail on the way.
      {"a full disk at the commit", 3000, EFBIG, [](const fs::path&) {}},
      {"a full disk on the way", 100000, EFBIG, [](const fs::path&) {}},
      {"a folder in the file's place", 10, EISDIR,
       [](const fs::path& path) {
         fs::remove(path);
         fs::create_directory(path);
       }},
      // A link planted at the temporary's name is never written through.
      {"a link at the temporary's name", 10, ELOOP,
       [](const fs::path& path) { fs::create_symlink("victim", path.string() + ".new"); }},
  };
  const fs::path path = folder_ / "zentrova.uco";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Put(path, std::string(2000, 'o'));
    Put(folder_ / "victim", "not to be touched");
    c.before(path);
    const std::set<std::string> before = NamesIn(folder_);
    const std::string old = fs::is_directory(path) ? "" : ReadFile(path);
    int error = 0;
    bool replaced = false;
    {
      const FileSizeLimit full(1000);
      replaced = ReplaceFile(path, std::string(c.size, 'n'), &error);
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    if (!fs::is_directory(path)) {
      EXPECT_EQ(ReadFile(path), old);
    }
    EXPECT_EQ(ReadFile(folder_ / "victim"), "not to be touched");
    EXPECT_EQ(NamesIn(folder_), before);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
}

TEST_F(Files, NothingShowsBeforeTheCommitAndAnAbandonedFileLeavesNoTrace) {
  const fs::path path = folder_ / "run.gif";
  Put(path, "an earlier recording");
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "abandoned");
    {
      AtomicFile file;
      ASSERT_TRUE(file.Open(path, ".part"));
      ASSERT_TRUE(file.Write("a new", 5));
      ASSERT_TRUE(file.Write(" one", 4));
      EXPECT_EQ(ReadFile(path), "an earlier recording");
      EXPECT_TRUE(fs::exists(folder_ / "run.gif.part"));
      if (commit) {
        ASSERT_TRUE(file.Commit());
      }
    }  // an uncommitted file is abandoned when it goes
    EXPECT_EQ(ReadFile(path), commit ? "a new one" : "an earlier recording");
    EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"run.gif"});
  }
  // A temporary a kill left behind is no hindrance.
  Put(folder_ / "run.gif.new", "half a save");
  EXPECT_TRUE(ReplaceFile(path, "again"));
  EXPECT_EQ(ReadFile(path), "again");
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"run.gif"});
}

}  // namespace
}  // namespace zentrova::pc
