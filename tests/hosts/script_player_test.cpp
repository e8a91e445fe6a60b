// The --keys player: a scripted key is typed only into an empty keyboard, so no flush of the
// system can swallow it.
#include "hosts/shared/script_player.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

TEST(ScriptPlayer, TypesOnlyIntoAnEmptyKeyboard) {
  std::string error;
  std::vector<ScriptStep> steps;
  ASSERT_TRUE(ParseKeyScript("a b", steps, error));
  testing::VirtualHost host;
  pc::Pc pc(host);
  ScriptPlayer player(steps);

  pc.TypeKey({'x', 45});  // a key the user typed ahead
  player.OnLook(pc, 0);
  EXPECT_EQ(pc.KeysWaiting(), 1);
  EXPECT_EQ(player.KeysLeft(), 2u);
  EXPECT_EQ(pc.ReadKey(), 'x');

  pc.TypeKey({0, 59});  // an extended key: its scan code stays pending after the first read
  EXPECT_EQ(pc.ReadKey(), 0);
  player.OnLook(pc, 0);
  EXPECT_EQ(player.KeysLeft(), 2u) << "typed while a scan code was pending";
  EXPECT_EQ(pc.ReadKey(), 59);

  player.OnLook(pc, 0);  // empty now: one key, and no second until it is taken
  player.OnLook(pc, 0);
  EXPECT_EQ(pc.KeysWaiting(), 1);
  EXPECT_EQ(pc.ReadKey(), 'a');
  player.OnLook(pc, 0);
  EXPECT_EQ(pc.ReadKey(), 'b');
  EXPECT_TRUE(player.Done());
}

}  // namespace
}  // namespace zentrova::hosts
