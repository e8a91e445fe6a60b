// When the pointer ends the Win32 screensaver.

#include <gtest/gtest.h>

#include "hosts/win32/saver_pointer.h"

namespace zentrova::hosts {
namespace {

TEST(Win32Pointer, TheFirstMotionMarksTheRestAndOnlyAMoveBeyondEightPixelsEnds) {
  PointerRest pointer;
  // The motion Windows sends to a window that appears under a resting pointer.
  EXPECT_FALSE(pointer.Moved(640, 480));
  EXPECT_FALSE(pointer.Moved(648, 472));  // a hand resting on the mouse: 8 either way
  EXPECT_FALSE(pointer.Moved(632, 488));
  EXPECT_TRUE(pointer.Moved(649, 480));
  PointerRest up;
  EXPECT_FALSE(up.Moved(-100, 50));  // a monitor left of the primary one
  EXPECT_TRUE(up.Moved(-100, 41));
}

}  // namespace
}  // namespace zentrova::hosts
