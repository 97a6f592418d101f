// Visual effects placed by skills and the purely visual projectile flight.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "combat/combat_fixture.h"
#include "combat/projectile_lerp.h"
#include "engine/presentation/timed_effect.h"

namespace ev::test {
namespace {

using json = nlohmann::json;

// Fires A_VFX skills from one unit and looks at the effect nodes they leave in the scene. The unit
// is stunned after its first frame, so it starts nothing by itself.
class PresentationTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    // A lifetime of 0.05 s is three frames at 60 per second, so the waits of 5 and 10 frames in
    // the tests outlast an effect.
    AddAssets(R"({"kind": "Prefab", "name": "FX_Test", "components": [{"type": "TimedEffect", "lifetime": 0.05}]})");
    self = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {1, 2}, 0.3f);
    Step();
    self->State = Entity::StateTypes::STUNNED;
  }
  std::vector<Node*> Effects() {
    std::vector<Node*> out;
    for (auto* e : GetScene().FindObjectsOfType<TimedEffect>()) out.push_back(&e->GetNode());
    return out;
  }
  Entity* self = nullptr;
  int n = 0;
  // Fills in the kind and the effect, and numbers the skills so that their names stay distinct. It
  // returns the last effect found, or null if there is none, so callers let an earlier effect end
  // before firing again.
  Node* Fire(json vfx) {
    vfx["kind"] = "A_VFX";
    vfx["Effect"] = "FX_Test";
    self->RunSkill(AddSkill("SK_V" + std::to_string(++n), json::array({vfx})));
    auto fx = Effects();
    return fx.empty() ? nullptr : fx.back();
  }
};

TEST_F(PresentationTest, EffectRotationAndScaleFollowTheirRanges) {
  Node* fx = Fire({{"TargetType", "SELF"}, {"RandomRotation", {0, 0}}, {"ExtraScale", {0.5, 0.25}}, {"ExtraScaleIsRandom", false}});
  ASSERT_NE(fx, nullptr);
  EXPECT_FLOAT_EQ(fx->Rotation(), 0);
  // The fixed extra scale is added to 1: 1 + 0.5 and 1 + 0.25.
  EXPECT_FLOAT_EQ(fx->LocalScale().x, 1.5f);
  EXPECT_FLOAT_EQ(fx->LocalScale().y, 1.25f);
  EXPECT_NEAR(fx->Position2D().x, 1, 1e-4f);
  std::set<int> angles;
  bool mirrored = false;
  for (int i = 0; i < 60; ++i) {
    Step(5);  // the pooled effect frees itself and is reused
    // ExtraScaleIsRandom is left out, and the checks below count on its default being random.
    // Angles must be whole degrees from 0 to 359.
    Node* f = Fire({{"TargetType", "SELF"}, {"RandomRotation", {0, 360}}, {"ExtraScale", {1, 1}}});
    ASSERT_NE(f, nullptr);
    const float r = f->LocalRotation();
    EXPECT_EQ(r, std::floor(r));
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 360);
    angles.insert(static_cast<int>(r));
    EXPECT_LE(std::fabs(f->LocalScale().x), 1.0f);
    mirrored |= f->LocalScale().x < 0;
  }
  EXPECT_GT(angles.size(), 30u);
  EXPECT_TRUE(mirrored) << "random scales between -1 and 1 may mirror the effect";
}

TEST_F(PresentationTest, EffectsAtTargetsAndStoredPositions) {
  Entity* t = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {-2, 3}, 0.3f);
  Step();
  self->SetTarget(t);
  Node* fx = Fire({{"TargetType", "CURRENT_TARGET"}});
  ASSERT_NE(fx, nullptr);
  EXPECT_NEAR(fx->Position2D().x, -2, 1e-4f);
  Step(10);
  // The action looks up the prefix followed by TARGET_POSITION, so the key has to match "v_"
  // exactly.
  self->TempData.Set("v_TARGET_POSITION", Vec2{4, -1});
  fx = Fire({{"TargetType", "STORED_POSITION"}, {"VariablePrefix", "v_"}});
  ASSERT_NE(fx, nullptr);
  EXPECT_NEAR(fx->Position2D().x, 4, 1e-4f);
  Step(10);
  self->TempData.Clear();
  const size_t before = Effects().size();
  Fire({{"TargetType", "PRE_SELECTED_TARGETS"}});
  size_t active = 0;
  // Counts active nodes only, because pooled effects can remain in the scene while switched off.
  for (Node* e : Effects()) active += e->ActiveInHierarchy();
  EXPECT_EQ(active, 0u) << "no map, no effect";
  (void)before;
}

TEST_F(PresentationTest, ProjectileLerpFlightRisesAndHides) {
  Node* from = CreateNode("From");
  Node* to = CreateNode("To");
  to->SetPosition(Vec2{4, 0});
  Node* shot = CreateNode("Shot");
  // The sprite is a child of the shot, so the hump lifts the picture alone while the shot node
  // keeps to the straight line.
  Node* sprite = CreateNode("Sprite", shot);
  auto* lerp = shot->AddComponent<ProjectileLerp>();
  lerp->origin.Reset(from);
  lerp->target.Reset(to);
  lerp->spriteObject = sprite;
  lerp->duration = 1;
  lerp->offsetStrength = 2;
  Step();
  StepSeconds(0.5);
  EXPECT_NEAR(shot->Position2D().x, 2, 0.1f);
  EXPECT_NEAR(sprite->Position2D().y, 2, 0.2f) << "the hump peaks half way";
  EXPECT_TRUE(sprite->ActiveSelf());
  // Brings the flight to 1.1 s, past its duration of 1: the shot rests on the target and only its
  // sprite is switched off.
  StepSeconds(0.6);
  EXPECT_NEAR(shot->Position2D().x, 4, 1e-3f);
  EXPECT_FALSE(sprite->ActiveSelf());
}

}  // namespace
}  // namespace ev::test
