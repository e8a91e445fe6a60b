// The first scene of a run with no options, checked cell by cell.

#include <gtest/gtest.h>

#include "render/mixing.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

TEST(FirstScene, SevenExactDiamondsOfWidth61) {
  for (const char* seed : {"1", "2", "77"}) {
    auto run = testing::RunProgram({"--seed", seed, "--keys", "snap:first esc"});
    const pc::Frame& frame = run->snaps["first"];
    ASSERT_EQ(frame.mode, 0x13);
    for (int k = 0; k < 7; ++k) {
      const Square& q = run->state().squares[k];
      ASSERT_EQ(q.kind, '2');
      ASSERT_EQ(q.width, 61);
      // The pixels whose colour names a set with square k are exactly its diamond: rows of
      // 1, 3, .. 61, .. 3, 1 cells centred on the top vertex's column.
      const int vertexX = q.anchorLeft + q.originX;
      const int vertexY = q.anchorTop + q.originY;
      int covered = 0;
      for (int y = 1; y <= 200; ++y) {
        for (int x = 1; x <= 320; ++x) {
          const int r = y - vertexY;
          const int reach = r <= 30 ? r : 60 - r;
          const bool inside = r >= 0 && r <= 60 && std::abs(x - vertexX) <= reach;
          const uint8_t colour = frame.pixels[(y - 1) * 320 + (x - 1)];
          const bool has = (GraphicsSetOfColor(colour) >> k) & 1;
          ASSERT_EQ(has, inside) << "seed " << seed << " square " << k + 1 << " at " << x << ","
                                 << y;
          covered += has;
        }
      }
      EXPECT_EQ(covered, 31 * 31 + 30 * 30);
    }
  }
}

}  // namespace
}  // namespace zentrova
