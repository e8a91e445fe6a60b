// The runs of changed cells between two pictures of one grid.
#include "hosts/shared/cell_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrova::hosts {
namespace {

struct DiffCase {
  const char* name;
  int width;
  std::string before;  // rows of `width` characters, one character a cell
  std::string after;
  std::vector<CellRun> runs;
};

TEST(CellDiff, RunsOfChangedCells) {
  const DiffCase cases[] = {
      {"unchanged",
       4,
       "abcd"
       "efgh",
       "abcd"
       "efgh",
       {}},
      {"one cell",
       4,
       "abcd"
       "efgh",
       "abcd"
       "eXgh",
       {{1, 1, 1}}},
      {"neighbours join", 4, "abcd", "aXYd", {{0, 1, 2}}},
      {"a gap splits", 5, "abcde", "XbcYe", {{0, 0, 1}, {0, 3, 1}}},
      {"first and last cell", 3, "abc", "XbZ", {{0, 0, 1}, {0, 2, 1}}},
      {"a run stops at the row's end",
       3,
       "abc"
       "def",
       "aXY"
       "Zef",
       {{0, 1, 2}, {1, 0, 1}}},
      {"whole rows",
       2,
       "ab"
       "cd",
       "XY"
       "ZW",
       {{0, 0, 2}, {1, 0, 2}}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int height = static_cast<int>(c.after.size()) / c.width;
    std::vector<CellRun> runs{{9, 9, 9}};  // filled anew, not appended to
    DiffCells(std::span<const char>(c.before), std::span<const char>(c.after), c.width, height,
              runs);
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(CellDiff, WithoutAPictureBeforeEveryRowIsWritten) {
  const std::string after = "abcdef";
  std::vector<CellRun> runs;
  DiffCells(std::span<const char>(), std::span<const char>(after), 3, 2, runs);
  EXPECT_EQ(runs, (std::vector<CellRun>{{0, 0, 3}, {1, 0, 3}}));
  // A picture smaller than the grid it claims gives nothing to read past its end.
  DiffCells(std::span<const char>(after), std::span<const char>(after.data(), 4), 3, 2, runs);
  EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace zentrova::hosts
