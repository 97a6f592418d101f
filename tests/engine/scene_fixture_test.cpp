/*
 * Tests the scene fixture itself: the global services resolve to its own instances, and stepping
 * moves the frame count, the game times and the wall clock together.
 */
#include "support/scene_fixture.h"

#include "core/save_manager.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/time.h"

namespace ev::test {
namespace {

class FixtureSelfTest : public SceneFixture {};

TEST_F(FixtureSelfTest, ServicesAreTheFixturesOwn) {
  EXPECT_EQ(&PreferenceStore::Current(), &Prefs());
  EXPECT_EQ(&WallClock::Current(), &Clock());
  EXPECT_EQ(AssetDatabase::Current(), &Assets());
  EXPECT_EQ(Scene::Current(), &GetScene());
}

TEST_F(FixtureSelfTest, StepAdvancesGameTimeAndTheWallClock) {
  const auto start = Clock().UtcNow();
  Step(30);
  EXPECT_EQ(Time::frameCount, 30);
  EXPECT_NEAR(Time::time, 0.5, 1e-9);
  // Rounding each 1/60 s step to 17 ms would give 0.51 s here, well outside the tolerance.
  EXPECT_NEAR(SecondsBetween(start, Clock().UtcNow()), 0.5, 0.0015);  // no drift from whole milliseconds
}

TEST_F(FixtureSelfTest, StepSecondsCountsGameSecondsAtTheTimeScale) {
  Time::timeScale = 2;
  // At scale 2 each frame adds 1/30 s of game time, so 1 s takes 30 frames.
  StepSeconds(1.0);
  EXPECT_EQ(Time::frameCount, 30);
  EXPECT_NEAR(Time::time, 1.0, 1e-9);
  EXPECT_NEAR(Time::unscaledTime, 0.5, 1e-9);
}

}  // namespace
}  // namespace ev::test
