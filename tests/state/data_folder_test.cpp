// Where the system keeps its files: --data-dir, else ZENTROVA_HOME, else XDG_CONFIG_HOME, else
// HOME.
#include "state/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/run_system.h"
#include "hosts/shared/run_options.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Sets (or with nullopt unsets) an environment variable for the scope.
class Env {
 public:
  // Copies the old value before changing the variable, because the pointer from getenv may not
  // survive setenv. An unset variable leaves old_ empty, which differs from one set to "". The
  // name is kept as a bare pointer, so it must outlive the object; a literal does.
  Env(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Env() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, perhaps over a later change.
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, OrderOfPrecedence) {
  using V = std::optional<std::string>;
  // In the table {} means not given or unset, while "" means set but empty. The last field is the
  // folder expected.
  struct Case {
    V dataDir, zentrovaHome, xdgConfigHome, home;
    std::string folder;
  } cases[] = {
      {"/d", "/z", "/x", "/h", "/d"},
      {{}, "/z", "/x", "/h", "/z"},
      {{}, "", "/x", "/h", "/x/zentrova"},  // empty counts as unset
      {{}, {}, "/x", "/h", "/x/zentrova"},
      {{}, {}, "", "/h", "/h/.config/zentrova"},
      {{}, {}, {}, "/h", "/h/.config/zentrova"},
      {{}, {}, {}, {}, "zentrova-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // These three must live until the session is made, since the folder is worked out from them.
    // They are put back at the end of each round, even when an ASSERT leaves the test early.
    Env home("ZENTROVA_HOME", c.zentrovaHome);
    Env xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
    Env user("HOME", c.home);
    std::vector<const char*> argv{"zentrova"};
    // The pointer goes into the case itself, which outlives the parse.
    if (c.dataDir) argv.insert(argv.end(), {"--data-dir", c.dataDir->c_str()});
    hosts::RunOptions options;
    std::string error;
    ASSERT_TRUE(
        app::ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error));
    testing::VirtualHost host;
    const app::Session session = app::MakeSession(host, options);
    EXPECT_EQ(session.state->run.dataFolder, std::filesystem::path(c.folder));
    EXPECT_EQ(DataFile(*session.state, "zentrova.uco", false),
              std::filesystem::path(c.folder) / "zentrova.uco");
  }
}

}  // namespace
}  // namespace zentrova
