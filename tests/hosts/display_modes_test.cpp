// The fullscreen mode: 70 Hz where the display offers it, else the desktop as it is.

#include "hosts/window/display_modes.h"

#include <gtest/gtest.h>

namespace zentrova::hosts {
namespace {

// Rows hold near misses beside hits: 69 and 71 count as 70 where 72 does not, and 720x400 is
// accepted where 640x350 is too small.
TEST(DisplayModes, SeventyHertzWhereTheDisplayOffersIt) {
  struct Case {
    const char* name;
    std::vector<DisplayModeInfo> modes;
    // An index into `modes`, not a mode. In "the largest at 70" it is 1, since 1024x768 beats
    // 720x400 and the bigger 1920x1080 runs at 60.
    std::optional<size_t> pick;
  };
  const Case cases[] = {
      {"none listed", {}, std::nullopt},
      {"60 Hz only", {{1920, 1080, 60}, {1280, 720, 60}}, std::nullopt},
      {"720x400 at 70", {{1920, 1080, 60}, {720, 400, 70}, {640, 480, 60}}, 1},
      {"the largest at 70", {{720, 400, 70}, {1024, 768, 70}, {1920, 1080, 60}}, 1},
      {"a rate rounded to 69 or 71", {{1024, 768, 60}, {800, 600, 71}, {720, 400, 69}}, 1},
      {"too small for the picture", {{320, 200, 70}, {640, 350, 70}}, std::nullopt},
      {"72 and 75 are not 70", {{1024, 768, 72}, {1024, 768, 75}}, std::nullopt},
      {"unknown rate", {{1024, 768, 0}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PickSeventyHertzMode(c.modes), c.pick) << c.name;
}

}  // namespace
}  // namespace zentrova::hosts
