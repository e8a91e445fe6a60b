// Where the picture and its border go in a window, with free and with integer scaling.
#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/shared/layout.h"

namespace zentrova::hosts {
namespace {

// An output size, a source size and the two rectangles expected. Both are in output coordinates,
// and the border's rectangle contains the picture's.
struct LayoutCase {
  const char* name;
  int outputWidth, outputHeight, sourceWidth, sourceHeight;
  bool integerScale;
  Rect border, picture;
};

// With integer scaling the border adds a thirtieth of the picture on each side, rounded down and
// cut at the output's edge. At 1920x1440 the picture is 1600x1200 at (160, 120); 1600 / 30 gives
// 53 and 1200 / 30 gives 40, so the border starts at (107, 80) and measures 1706x1280.
TEST(WindowLayout, PictureAndBorderForOutputSizes) {
  const LayoutCase cases[] = {
      // Free scaling: the 4:3 screen fills the window, the picture 15/16 of it.
      {"default window", 640, 480, 320, 200, false, {0, 0, 640, 480}, {20, 15, 600, 450}},
      {"text, same place", 640, 480, 720, 400, false, {0, 0, 640, 480}, {20, 15, 600, 450}},
      {"wide window: bars left and right",
       1000,
       480,
       320,
       200,
       false,
       {180, 0, 640, 480},
       {200, 15, 600, 450}},
      {"tall window: bars above and below",
       640,
       800,
       320,
       200,
       false,
       {0, 160, 640, 480},
       {20, 175, 600, 450}},
      // Integer scaling: exact 4:3 factors where they fit.
      {"5x6 fills 1600x1200", 1600, 1200, 320, 200, true, {0, 0, 1600, 1200}, {0, 0, 1600, 1200}},
      {"5x6 with room for the border",
       1920,
       1440,
       320,
       200,
       true,
       {107, 80, 1706, 1280},
       {160, 120, 1600, 1200}},
      {"10x12", 3200, 2400, 320, 200, true, {0, 0, 3200, 2400}, {0, 0, 3200, 2400}},
      // No exact pair fits: the closest to 4:3.
      {"3x4 in 1280x960", 1280, 960, 320, 200, true, {128, 54, 1024, 852}, {160, 80, 960, 800}},
      {"text 2x3 in 1600x1200",
       1600,
       1200,
       720,
       400,
       true,
       {32, 0, 1536, 1200},
       {80, 0, 1440, 1200}},
      // Smaller than the source: free scaling after all.
      {"too small for 1x1", 300, 200, 320, 200, true, {17, 0, 266, 200}, {25, 6, 249, 187}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureLayout layout =
        ComputeLayout(c.outputWidth, c.outputHeight, c.sourceWidth, c.sourceHeight, c.integerScale);
    EXPECT_EQ(layout.border, c.border);
    EXPECT_EQ(layout.picture, c.picture);
  }
}

TEST(WindowLayout, IntegerScalingKeepsFourToThreeWheneverAnExactPairFits) {
  // The width is kept just over 4:3, so the height decides the factor. The range passes 2400,
  // where the factor pair goes from 5x6 to 10x12.
  for (int height = 1200; height <= 2600; height += 37) {
    const int width = height * 4 / 3 + 11;
    const PictureLayout layout = ComputeLayout(width, height, 320, 200, true);
    SCOPED_TRACE(height);
    EXPECT_EQ(layout.picture.w % 320, 0);
    EXPECT_EQ(layout.picture.h % 200, 0);
    // Written as a product so that no rounding can hide a picture slightly off 4:3.
    EXPECT_EQ(layout.picture.w * 3, layout.picture.h * 4);
    // A 320x200 source is 8:5, so 4:3 needs a height factor 6/5 of the width factor. The smallest
    // whole pair is 5 and 6, which gives 1600x1200.
    const int k = std::min(width / 1600, height / 1200);  // exact pairs are (5k, 6k)
    EXPECT_EQ(layout.picture.w, 1600 * k);
    EXPECT_LE(layout.border.x, layout.picture.x);
    EXPECT_GE(layout.border.x, 0);
    EXPECT_LE(layout.border.y + layout.border.h, height);
  }
}

// The results fit a unit of 640x480: 1920x1080 leaves 1440x810, too low for two units, while
// 800x600 leaves less than one and still gives 1.
TEST(WindowLayout, DefaultWindowIsAWholeMultipleWithinThreeQuartersOfTheDesktop) {
  const struct {
    int width, height, multiple;
  } cases[] = {{1280, 960, 1},  {1920, 1440, 2}, {2560, 1440, 2},
               {3840, 2160, 3}, {800, 600, 1},   {1920, 1080, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultWindowMultiple(c.width, c.height), c.multiple) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace zentrova::hosts
