// The manual page and README.md name every modern option of the program's table.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "support/test_support.h"

namespace zentrova::app {
namespace {

// The source tree: this file is tests/hosts/ in it.
const std::filesystem::path kSourceTree =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// Whether `text` names --NAME as a whole option (not only as the start of a longer one).
bool Names(const std::string& text, const std::string& name) {
  const std::string option = "--" + name;
  for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const size_t end = at + option.size();
    const char next = end < text.size() ? text[end] : ' ';
    if (!(std::isalnum(static_cast<unsigned char>(next)) || next == '-')) return true;
  }
  return false;
}

// The manual page's roff, with its escaped dashes plain.
std::string PlainRoff(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  return text;
}

TEST(OptionDocs, TheManualPageAndTheReadmeNameEveryOption) {
  const std::string manual = PlainRoff(testing::ReadFile(kSourceTree / "data" / "zentrova.6"));
  const std::string readme = testing::ReadFile(kSourceTree / "README.md");
  ASSERT_FALSE(manual.empty()) << "no manual page in " << kSourceTree;
  ASSERT_FALSE(readme.empty()) << "no README.md in " << kSourceTree;
  int options = 0;
  for (const hosts::OptionGroup& group : ProgramOptions()) {
    for (const hosts::OptionRow& row : group.rows) {
      const std::string name(row.name);
      EXPECT_TRUE(Names(manual, name)) << "data/zentrova.6 does not name --" << name;
      EXPECT_TRUE(Names(readme, name)) << "README.md does not name --" << name;
      ++options;
    }
  }
  EXPECT_GE(options, 22);
}

// The check itself: a longer option does not count for a shorter one, roff's dashes do.
TEST(OptionDocs, AnOptionCountsOnlyAsAWhole) {
  EXPECT_TRUE(Names("`--record FILE`", "record"));
  EXPECT_FALSE(Names("`--record-fps N`", "record"));
  EXPECT_FALSE(Names("--windows", "window"));
  EXPECT_TRUE(Names(PlainRoff(".BR \\-\\-window\\-id \" id\""), "window-id"));
}

}  // namespace
}  // namespace zentrova::app
