/*
 * Puts heroes and other zoom targets into a scene, ticks the camera controller by hand and checks
 * where its height, size and view edges come to rest. Target creates the nodes, Settle runs the
 * controller until it has converged, and each test then reads the result. A test that places the
 * camera itself switches AutoZoom off first, because a tick would otherwise move it towards the
 * heroes. The scaler at the end is separate: it works from one scene step and a screen size set on
 * the component.
 */
#include <gtest/gtest.h>

#include "combat/combat_context.h"
#include "combat/entity.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "run/camera_width_scaler.h"
#include "run/camera_controller.h"
#include "run/camera_zoom_target.h"
#include "run/run_fixture.h"

namespace ev::test {
namespace {

class CameraFollow : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
  }
  // A zoom target that counts as a hero (a Hero component on the node) or not.
  Node* Target(Vec2 p, bool hero) {
    Node* n = GetScene().Instantiate(*Assets().Get<Prefab>(hero ? "HT_Ex" : "E_Weak"), Vec3{p, 0});
    if (!hero) n->AddComponent<CameraZoomTarget>();
    return n;
  }
  // Ticks the controller alone, so the scene is not stepped and the targets stay where they were
  // put. 600 frames of 1/60 s are ten seconds.
  void Settle(CameraController& c, int frames = 600) {
    for (int i = 0; i < frames; ++i) c.Tick(1.0f / 60);
  }
};

// Heroes at 10 and 14 average 12, and 12 + 3 = 15. LowestHeroY() gives that average too, not the
// smaller 10.
TEST_F(CameraFollow, SettlesThreeAboveTheHeroesAverage) {
  CameraController& c = Camera();
  Target({0, 10}, true);
  Target({1, 14}, true);
  Settle(c);
  EXPECT_NEAR(c.Height(), 15.0f, 1e-3);
  EXPECT_NEAR(c.LowestHeroY(), 12.0f, 1e-5);
}

// Averaging both targets would give 25 + 3 = 28. The height stays at 10 + 3 because the far target
// only affects the size.
TEST_F(CameraFollow, NonHeroTargetsDoNotPullTheHeight) {
  CameraController& c = Camera();
  Target({0, 10}, true);
  Target({0, 40}, false);
  Settle(c);
  EXPECT_NEAR(c.Height(), 13.0f, 1e-3);
  EXPECT_GT(c.NextSize(), static_cast<float>(c.MinOrthoSize));  // it zooms out for the far one
}

// Following the hero plainly would give -20 + 3 = -17, so the lower limit must apply before the 3
// is added.
TEST_F(CameraFollow, HeroesBelowZeroNeverPullItBelowThree) {
  CameraController& c = Camera();
  Target({0, -20}, true);
  Settle(c);
  EXPECT_NEAR(c.Height(), 3.0f, 1e-3);
}

TEST_F(CameraFollow, WithAutoZoomOffItStaysButTheViewFollowsIt) {
  CameraController& c = Camera();
  Target({0, 30}, true);
  c.AutoZoom = false;
  const float size = c.OrthoSize();
  Settle(c, 120);
  EXPECT_EQ(c.Height(), 0.0f);
  EXPECT_EQ(c.OrthoSize(), size);
  c.SetHeight(50);
  c.Tick(1.0f / 60);
  const float hw = size / c.AspectRatioScale();
  // The view edges lie 2 units inside the real ones: at size 10 and height 50 the band runs from
  // 42 to 58.
  EXPECT_FLOAT_EQ(c.CurrentViewArea[CameraController::BOTTOM], 50 - size + 2);
  EXPECT_FLOAT_EQ(c.CurrentViewArea[CameraController::TOP], 50 + size - 2);
  EXPECT_FLOAT_EQ(c.CurrentViewArea[CameraController::LEFT], -hw);
}

TEST_F(CameraFollow, FightersSeeTheSameBandAsTheViewArea) {
  CameraController& c = Camera();
  c.AutoZoom = false;
  c.SetHeight(20);
  c.UpdateViewArea();
  const Rect band = CombatContext::GetField().ViewArea();
  EXPECT_FLOAT_EQ(band.y, c.CurrentViewArea[CameraController::BOTTOM]);
  // The band's height field carries the y of the top edge, not a distance from the bottom.
  EXPECT_FLOAT_EQ(band.height, c.CurrentViewArea[CameraController::TOP]);
  // An enemy in the covered strip at the top is not engaged yet.
  Node* n = GetScene().Instantiate(*Assets().Get<Prefab>("E_Weak"), Vec3{0, c.CurrentViewArea[CameraController::TOP] + 1, 0});
  Entity* e = n->GetComponent<Entity>();
  e->visibilityBuffer = {0, 0};
  Step();
  EXPECT_FALSE(e->IsVisible());
  n->SetPosition(Vec2{0, c.CurrentViewArea[CameraController::TOP] - 0.5f});
  Step();
  EXPECT_TRUE(e->IsVisible());
}

TEST_F(CameraFollow, MinimumSizeRescaledForThePortraitScreen) {
  CameraController& c = Camera();  // 1080 x 1920 by default
  EXPECT_EQ(c.MinOrthoSize, 13);
  EXPECT_NEAR(c.AspectRatioScale(), 1.7778f, 1e-4);
  EXPECT_EQ(c.OrthoSize(), 10.0f);  // the view starts at the authored size
  Settle(c, 900);
  EXPECT_NEAR(c.OrthoSize(), 13.0f, 1e-2);  // and zooms to the rescaled minimum
  EXPECT_NEAR(c.GetComponent<Camera2D>()->orthographicSize, c.OrthoSize(), 1e-6);
}

TEST_F(CameraFollow, ZoomTargetsListOnlyWhileActive) {
  Node* n = Target({0, 0}, true);
  auto& list = CameraController::ZoomTargets();
  const size_t before = list.size();
  n->SetActive(false);
  EXPECT_EQ(list.size(), before - 1);
  n->SetActive(true);
  EXPECT_EQ(list.size(), before);
}

}  // namespace
}  // namespace ev::test

namespace ev::test {
namespace {

class AspectScaler : public SceneFixture {};

// 18 units across a 1080 x 1920 screen make 32 units of height, and the orthographic size is half
// of that, 16.
TEST_F(AspectScaler, FixedVisibleWidthAndHeightNudge) {
  Node* n = CreateNode("Cam");
  auto* cam = n->AddComponent<Camera2D>();
  auto* s = n->AddComponent<CameraAspectScaler>();
  s->widthToBeSeen = 18;
  s->yRatioOffset = 1;
  s->ScreenSize = {1080, 1920};
  Step();
  EXPECT_NEAR(cam->orthographicSize, 18 * 1920.0f / 1080.0f * 0.5f, 1e-4);
  // 1080 / 1920 = 0.5625: (0.5625 - 0.75) x -5.3333 = 1.0.
  EXPECT_NEAR(n->Position().y, 1.0f, 1e-3);
}

}  // namespace
}  // namespace ev::test
