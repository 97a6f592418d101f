// Area attacks: every shape, victim limits, one hit per skill run, pushes, pre-selected and
// stored targets; and the physics queries underneath.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/actions/a_attack.h"
#include "combat/actions/a_target.h"
#include "combat/attack_pattern.h"
#include "combat/combat_fixture.h"

namespace ev::test {
namespace {

using json = nlohmann::json;
using Shapes = AttackPattern::Shapes;

// Checks whom an area attack reaches and what it does to them, on three levels: AttackPattern
// queries that return colliders, A_Attack and A_Target actions, and the overlap and ray queries of
// Physics. The attacker stands at the origin and Enemy places targets of 100 health around it. A
// plain hit takes 10, so a unit's health tells how often it was hit. The once-only list and the
// pre-selected targets travel between actions in the attacker's TempData, which outlives a single
// Run, so cases clear it by hand where they need a fresh start.
class AttackTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    attacker = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(1000, 10, 0.5f, 0, 100)}}, {0, 0}, 0.3f);
  }
  Entity* Enemy(Vec2 p, float r = 0.3f) {
    return MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}, {"Status", "PUSHABLE|THROWABLE"}}, p, r);
  }
  bool Hurt(Entity* e) { return e->GetCurHealth() < e->GetMaxHealth(); }
  // Leaves out colliders without an Entity on their node, so that results can be compared unit by
  // unit.
  std::vector<Entity*> Found(const std::vector<Collider2D*>& cs) {
    std::vector<Entity*> out;
    for (auto* c : cs)
      if (auto* e = c->GetComponent<Entity>()) out.push_back(e);
    return out;
  }
  static bool Has(const std::vector<Entity*>& v, Entity* e) { return std::find(v.begin(), v.end(), e) != v.end(); }
  void Run(json actions) {
    Skill* s = AddSkill("SK_T" + std::to_string(++n), actions);
    attacker->RunSkill(s);
    Step(2);
  }
  Entity* attacker = nullptr;
  int n = 0;
};

TEST_F(AttackTest, RectanglePointsAtItsTarget) {
  Entity* target = Enemy({2, 2});
  // On the diagonal 1.41 out, with target at 2.83: both within the length of 3.2. aside is 2.12
  // away at a right angle to that line, far past half the width (0.4) plus its radius (0.3).
  Entity* onLine = Enemy({1, 1});
  Entity* behind = Enemy({-1, -1});
  Entity* aside = Enemy({1.5f, -1.5f});
  Step();
  // 0.8 wide, 3.2 long: from the attacker towards (2, 2) only.
  auto hits = Found(AttackPattern::GetColliders(attacker, target, Shapes::RECTANGLE, {0.8f, 3.2f}, false));
  EXPECT_TRUE(Has(hits, target));
  EXPECT_TRUE(Has(hits, onLine));
  EXPECT_FALSE(Has(hits, behind));
  EXPECT_FALSE(Has(hits, aside));
  // The same box aimed at the other enemy turns with it.
  auto turned = Found(AttackPattern::GetColliders(attacker, aside, Shapes::RECTANGLE, {0.8f, 3.2f}, false));
  EXPECT_TRUE(Has(turned, aside));
  EXPECT_FALSE(Has(turned, onLine));
}

TEST_F(AttackTest, CircleAroundSelfOrTargetAndSingle) {
  Entity* near = Enemy({1, 0});
  Entity* far = Enemy({4, 0});
  Entity* byFar = Enemy({4, 1});
  Step();
  // The last argument picks the centre: false puts the circle on the attacker, true on the target.
  // From the origin 1.5 reaches near at 1 but not far at 4.
  auto self = Found(AttackPattern::GetColliders(attacker, far, Shapes::CIRCLE, {1.5f, 0}, false));
  EXPECT_TRUE(Has(self, near));
  EXPECT_FALSE(Has(self, far));
  auto around = Found(AttackPattern::GetColliders(attacker, far, Shapes::CIRCLE, {1.0f, 0}, true));
  EXPECT_TRUE(Has(around, far));
  EXPECT_TRUE(Has(around, byFar));
  EXPECT_FALSE(Has(around, near));
  // SINGLE returns just the target and needs no size.
  auto single = Found(AttackPattern::GetColliders(attacker, far, Shapes::SINGLE, {0, 0}, false));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], far);
  EXPECT_TRUE(AttackPattern::GetColliders(nullptr, far, Shapes::CIRCLE, {5, 0}, false).empty());
}

TEST_F(AttackTest, ConeMissesAnEnemyStraightAbove) {
  Entity* above = Enemy({0, 1.5f});
  Entity* right = Enemy({1.5f, 0.3f});
  Entity* left = Enemy({-1.5f, 0});
  Step();
  attacker->LookAtPosition({5, 0});  // facing right
  // For a cone the size is an angle and a reach, 45 degrees and 2 units, measured from where the
  // attacker faces. Facing right, right is about 11 degrees off, above 90 and left 180. The
  // attacker is passed as its own target, so the target gives no direction.
  auto hits = Found(AttackPattern::GetColliders(attacker, attacker, Shapes::CONE, {45, 2}, false));
  EXPECT_FALSE(Has(hits, above));
  EXPECT_TRUE(Has(hits, right));
  EXPECT_FALSE(Has(hits, left));
  attacker->LookAtPosition({-5, 0});
  hits = Found(AttackPattern::GetColliders(attacker, attacker, Shapes::CONE, {45, 2}, false));
  EXPECT_TRUE(Has(hits, left));
  EXPECT_FALSE(Has(hits, right));
  // The position variant measures the angle from the attacker, not from the position.
  auto at = Found(AttackPattern::GetCollidersAtPosition(attacker, {0, 1.5f}, Shapes::CONE, {45, 1}));
  EXPECT_FALSE(Has(at, above));
  // At a position a rectangle yields nothing, although a 5 x 5 box there would cover the enemy
  // above.
  EXPECT_TRUE(AttackPattern::GetCollidersAtPosition(attacker, {0, 1.5f}, Shapes::RECTANGLE, {5, 5}).empty());
}

TEST_F(AttackTest, RectangleHitsTheTargetDirectlyAndCountsItForMaxEntities) {
  Entity* target = Enemy({0, 1});
  Entity* second = Enemy({0.2f, 1.6f});
  Step();
  attacker->SetTarget(target);
  // The target takes the direct hit first and uses up the limit of one, so second is spared
  // although it stands inside the 1 x 3 box.
  Run(json::array({{{"kind", "A_Attack"}, {"Shape", "RECTANGLE"}, {"AttackSize", {1, 3}}, {"MaxEntities", 1}}}));
  EXPECT_FLOAT_EQ(target->GetCurHealth(), 90);
  EXPECT_FALSE(Hurt(second));
  // 0 does not mean unlimited: it shuts out the others in the box but not the direct hit.
  Run(json::array({{{"kind", "A_Attack"}, {"Shape", "RECTANGLE"}, {"AttackSize", {1, 3}}, {"MaxEntities", 0}}}));
  EXPECT_FLOAT_EQ(target->GetCurHealth(), 80) << "MaxEntities 0 still lands the direct hit";
  EXPECT_FALSE(Hurt(second));
  // Without MaxEntities second is hit as well. The target is also inside the box, yet loses 10 and
  // not 20.
  Run(json::array({{{"kind", "A_Attack"}, {"Shape", "RECTANGLE"}, {"AttackSize", {1, 3}}}}));
  EXPECT_FLOAT_EQ(target->GetCurHealth(), 70) << "the target is not hit twice by one rectangle";
  EXPECT_FLOAT_EQ(second->GetCurHealth(), 90);
}

TEST_F(AttackTest, HitOnceLastsOneSkillRun) {
  Entity* a = Enemy({1, 0});
  Entity* b = Enemy({-1, 0});
  Step();
  json once = {{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"AttackSize", {2, 0}}, {"AllowMultipleHits", false}};
  json twice = {{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"AttackSize", {2, 0}}};
  // Both attacks use the same HIT_ONCE list, so the second finds a and b already on it: 100 goes
  // to 90, not 80.
  Run(json::array({once, once}));
  EXPECT_FLOAT_EQ(a->GetCurHealth(), 90);
  EXPECT_FLOAT_EQ(b->GetCurHealth(), 90);
  attacker->TempData.Clear();  // what the attack step does between runs
  Run(json::array({once}));
  EXPECT_FLOAT_EQ(a->GetCurHealth(), 80) << "a new run starts with an empty list";
  attacker->TempData.Clear();
  // Without the restriction both attacks land: 80 - 2 x 10 = 60.
  Run(json::array({twice, twice}));
  EXPECT_FLOAT_EQ(a->GetCurHealth(), 60);
  // Clearing HIT_ONCE inside a run lets the next attack hit again.
  attacker->TempData.Clear();
  Run(json::array({once, {{"kind", "A_ClearTempData"}, {"TempDataToDelete", "HIT_ONCE"}}, once}));
  EXPECT_FLOAT_EQ(a->GetCurHealth(), 40);
}

TEST_F(AttackTest, CircleWithNobodyInReachAndOwnFactionAreLeftAlone) {
  Entity* ally = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0.5f, 0}, 0.3f);
  Entity* far = Enemy({5, 5});
  Step();
  Skill* s = AddSkill("SK_Empty_Circle", json::array({{{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"AttackSize", {1.5f, 0}}}}));
  int ended = 0;
  // Subscribed before the run so that the end cannot be missed. An attack without victims must
  // still let its skill finish, and just once.
  s->OnSkillEnded.Subscribe([&](Skill*, Entity*) { ++ended; });
  attacker->RunSkill(s);
  Step(2);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(Hurt(ally));
  EXPECT_FALSE(Hurt(far));
}

TEST_F(AttackTest, PushesAwayFromTheAttackerOrTheStoredPosition) {
  Entity* e = Enemy({1, 0});
  Step();
  Run(json::array({{{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"AttackSize", {2, 0}}, {"PushStrength", 2}}}));
  EXPECT_EQ(e->State, Entity::StateTypes::PUSHED);
  StepSeconds(0.1);
  EXPECT_GT(e->Position().x, 1.05f) << "knocked away from the attacker";

  Entity* f = Enemy({0, 3});
  Step();
  attacker->SetTarget(f);
  // The key is the VariablePrefix of the attack, "p_", followed by TARGET_POSITION; the two have
  // to match for the spot to be found.
  attacker->TempData.Set("p_TARGET_POSITION", Vec2{0, 3.5f});
  Run(json::array({{{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"TargetType", "STORED_POSITION"}, {"VariablePrefix", "p_"},
                    {"PushTarget", "STORED_POSITION"}, {"AttackSize", {1, 0}}, {"PushStrength", 2}}}));
  EXPECT_TRUE(Hurt(f));
  StepSeconds(0.1);
  // f stands 0.5 below the stored spot, so being pushed from there moves it down, towards the
  // attacker. A push measured from the attacker would have raised y instead.
  EXPECT_LT(f->Position().y, 2.95f) << "knocked away from the stored spot";
}

TEST_F(AttackTest, PreSelectedTargetsFromAllAreKnockedDownInPlace) {
  Entity* a = Enemy({3, 3});
  Entity* b = Enemy({-3, 2});
  Step();
  // ALL takes enemies at any distance and stores no direction for them, so the following attack
  // has nowhere to push them. Its tiny size of 0.1 doesn't matter, as its victims come from the
  // map.
  Run(json::array({{{"kind", "A_Target"}, {"TargetType", "ALL"}, {"FactionToTarget", "ENEMY"}},
                   {{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"TargetType", "PRE_SELECTED_TARGETS"}, {"AttackSize", {0.1f, 0}},
                    {"PushStrength", 3}}}));
  EXPECT_TRUE(Hurt(a));
  EXPECT_TRUE(Hurt(b));
  EXPECT_EQ(a->State, Entity::StateTypes::PUSHED);
  EXPECT_FLOAT_EQ(a->CurrentPush(), 0) << "zero direction: push speed 0, lying in place";
  StepSeconds(0.3);
  EXPECT_NEAR(a->Position().x, 3, 0.01f);
  // Without a preceding targeting the pre-selected attack hits nothing.
  attacker->TempData.Clear();
  const float hb = b->GetCurHealth();
  // A radius of 10 would cover b at about 3.6, so its unchanged health shows that the attack
  // doesn't fall back to searching the area.
  Run(json::array({{{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"TargetType", "PRE_SELECTED_TARGETS"}, {"AttackSize", {10, 0}}}}));
  EXPECT_FLOAT_EQ(b->GetCurHealth(), hb);
}

TEST_F(AttackTest, AreaTargetingPushesSidewaysFromTheLine) {
  Entity* target = Enemy({0, 2});
  Entity* leftOfLine = Enemy({-0.5f, 1.5f});
  Step();
  attacker->SetTarget(target);
  // The factory returns the action as its base type, and the fields set below belong to A_Target.
  // The raw pointer is handed to owned at once, which deletes it at the end.
  auto* t = dynamic_cast<A_Target*>(EntityActions::Action::Create("A_Target").release());
  std::unique_ptr<A_Target> owned(t);
  t->TargetType = A_Target::TargetTypes::AREA;
  t->FactionToTarget = Entity::FactionTypes::ENEMY;
  t->Shape = Shapes::CIRCLE;
  t->AreaSize = {1.5f, 0};
  t->Apply(attacker);
  auto* map = attacker->TempData.Get<TempTargets>("TARGETS");
  ASSERT_NE(map, nullptr);
  for (auto& entry : *map) {
    if (entry.collider.Get() == leftOfLine->Collider()) {
      // The line from the attacker to (0, 2) is vertical, so a unit direction straight across it
      // has an x of 1 or -1; for this unit at x -0.5 it is 1.
      EXPECT_NEAR(entry.direction.x, 1, 1e-4f);
    }
  }
  // A second area search that finds nothing keeps the map.
  t->AreaSize = {0.01f, 0};
  attacker->SetTarget(nullptr);
  t->Apply(attacker);
  EXPECT_NE(attacker->TempData.Get<TempTargets>("TARGETS"), nullptr);
}

TEST_F(AttackTest, ExtraRangeStatWidensTheShape) {
  auto stats = BasicStats(1000);
  stats.push_back(S("ST_ExtraRangeStat", 1.0f));
  Entity* wide = MakeUnit({{"Faction", "PLAYER"}, {"Stats", stats}}, {0, -4}, 0.3f);
  // The near edge of this enemy is at 1.8 - 0.3 = 1.5, out of reach for the plain radius of 1, so
  // a hit means that the stat took effect.
  Entity* e = Enemy({1.8f, -4});
  Step();
  Skill* s = AddSkill("SK_Wide", json::array({{{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"AttackSize", {1, 0}},
                                                {"ST_ExtraRangeStat", "ST_ExtraRangeStat"}}}));
  wide->RunSkill(s);
  Step();
  EXPECT_TRUE(Hurt(e));
}

TEST_F(AttackTest, PhysicsRaycastOrdersHitsByDistance) {
  Entity* a = Enemy({2, 0});
  Entity* b = Enemy({4, 0});
  // Made last but placed between the other two, so hits listed in order of creation would fail the
  // checks.
  Entity* c = Enemy({3, 0});
  Step();
  auto hits = Physics().Raycast({-1, 0}, {1, 0}, 10);
  std::vector<Entity*> order;
  for (auto& h : hits) order.push_back(h.collider->GetComponent<Entity>());
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], attacker);
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], c);
  EXPECT_EQ(order[3], b);
  // Distance is to the near edge, not the centre: from x -1 to 2 - 0.3 = 1.7 is 2.7.
  EXPECT_NEAR(hits[1].distance, 2.7f, 1e-3f);
  EXPECT_TRUE(Physics().Raycast({-1, 0}, {0, 1}, 10).empty());
}

TEST_F(AttackTest, PhysicsSeesMovedAndRemovedColliders) {
  Entity* e = Enemy({2, 0});
  Step();
  EXPECT_EQ(Physics().OverlapCircle({5, 5}, 0.5f).size(), 0u);
  e->GetNode().SetPosition(Vec2{5, 5});
  // There is deliberately no Step between the move and this query.
  EXPECT_EQ(Physics().OverlapCircle({5, 5}, 0.5f).size(), 1u) << "queries see positions set this frame";
  e->GetNode().SetActive(false);
  EXPECT_EQ(Physics().OverlapCircle({5, 5}, 0.5f).size(), 0u);
  // A rotated box: 4 x 0.2 along the diagonal.
  e->GetNode().SetActive(true);
  e->GetNode().SetPosition(Vec2{1.2f, 1.2f});
  // The box reaches 2 units from its centre along the diagonal, and the enemy is 1.70 out, so it
  // and the attacker at the origin count. Turned the other way, only the attacker is left.
  EXPECT_EQ(Physics().OverlapBox({0, 0}, {4, 0.2f}, 45).size(), 2u);
  EXPECT_EQ(Physics().OverlapBox({0, 0}, {4, 0.2f}, -45).size(), 1u);
}

}  // namespace
}  // namespace ev::test
