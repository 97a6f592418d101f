// Targeting, movement, healing, spawning, flow and presentation actions.
#include <gtest/gtest.h>

#include <set>

#include "combat/actions/a_chance.h"
#include "combat/actions/a_condition.h"
#include "combat/combat_context.h"
#include "combat/combat_fixture.h"
#include "combat/entity_animator.h"
#include "combat/entity_visuals.h"
#include "combat/gun_rotator.h"
#include "combat/obstacle.h"
#include "engine/presentation/sprite.h"

namespace ev::test {
namespace {

using json = nlohmann::json;
using F = Entity::FactionTypes;

// Runs combat actions on a live scene. A player unit, self, stands at the origin; Run wraps a list
// of actions in a new skill, starts it on self and steps the scene so that a test can read the
// effects. Units added by a test need a Step before use, because that starts them.
class ActionsTest : public CombatFixture {
 protected:
  // The base SetUp comes first because MakeUnit needs its scene. The hero stays STUNNED
  // afterwards; tests that need it to walk or react to contact set NORMAL themselves.
  void SetUp() override {
    CombatFixture::SetUp();
    self = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(125, 10, 1, 2, 0.5f)}}, {0, 0}, 0.3f);
    Step();
    self->State = Entity::StateTypes::STUNNED;
  }
  Entity* Enemy(Vec2 p, float hp = 100) { return MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(hp)}}, p, 0.3f); }
  // The counter gives each call its own skill name. With frames at 0 a test sees just what
  // RunSkill does within the call, as the loop test needs.
  void Run(json actions, int frames = 2) {
    self->RunSkill(AddSkill("SK_A" + std::to_string(++n), actions));
    Step(frames);
  }
  Entity* self = nullptr;
  int n = 0;
};

TEST_F(ActionsTest, TargetQueriesSetClearOrKeepTheTarget) {
  Entity* near = Enemy({1, 1});
  Entity* far = Enemy({3, 3});
  Step(2);
  Run(json::array({{{"kind", "A_Target"}, {"TargetType", "NEAREST"}}}));
  EXPECT_EQ(self->CurrentTarget(), near);
  Run(json::array({{{"kind", "A_Target"}, {"TargetType", "FARTHEST"}}}));
  EXPECT_EQ(self->CurrentTarget(), far);
  // Both are hidden while far is the target: RANDOM must leave far in place, and NEAREST, run next
  // on the same scene, must drop it.
  near->SetVisibleForTesting(false);
  far->SetVisibleForTesting(false);
  near->visibilityBuffer = far->visibilityBuffer = {-100, -100};  // stays invisible
  Step();
  Run(json::array({{{"kind", "A_Target"}, {"TargetType", "RANDOM"}}}));
  EXPECT_EQ(self->CurrentTarget(), far) << "no visible candidate keeps the target";
  Run(json::array({{{"kind", "A_Target"}, {"TargetType", "NEAREST"}}, {{"kind", "A_MoveTo"}, {"ForceCheckCondition", true}}}));
  EXPECT_EQ(self->CurrentTarget(), nullptr) << "nobody visible clears it; the next gate fails";
}

// Two enemies stand against two players, the hero and the unit made here. A merged map would hold
// 4 entries, and a size of 2 fits either faction, so the faction check tells which query won.
TEST_F(ActionsTest, TargetAllReplacesTheMap) {
  Enemy({1, 1});
  Enemy({2, 1});
  MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {-1, 0});
  Step();
  self->ExecuteSkillInOrder = true;
  auto skill = AddSkill("SK_All", json::array({{{"kind", "A_Target"}, {"TargetType", "ALL"}, {"FactionToTarget", "ENEMY"}},
                                               {{"kind", "A_Target"}, {"TargetType", "ALL"}, {"FactionToTarget", "PLAYER"}},
                                               {{"kind", "A_Delay"}, {"Delay", 1}}}));
  // No Step follows, so both queries must have run inside this call; the delay keeps the skill
  // unfinished while the map is read.
  self->RunSkill(skill);
  auto* map = self->TempData.Get<TempTargets>("TARGETS");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->size(), 2u) << "the players' map replaced the enemies'";
  for (auto& t : *map) EXPECT_EQ(t.collider.Get()->GetComponent<Entity>()->Faction, F::PLAYER);
}

// Ten percent counts from the maximum of 125, not from the 75 left after the hit: 75 + 12 = 87,
// where 10 percent of 75 would round to 8 and end at 83.
TEST_F(ActionsTest, HealPercentRoundsAndSkipsTheDead) {
  Entity* ally = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(125)}}, {1, 0}, 0.3f);
  Entity* dead = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(125)}}, {2, 0}, 0.3f);
  Step();
  self->Damage(nullptr, 50, true);
  ally->Damage(nullptr, 50, true);
  dead->Damage(nullptr, 500, true);
  // The first action fills the map that TargetType 2 reads. The hero is a player too, so it is in
  // its own map.
  Run(json::array({{{"kind", "A_Target"}, {"TargetType", "ALL"}, {"FactionToTarget", "PLAYER"}},
                   {{"kind", "A_Heal"}, {"TargetType", 2}, {"ValueType", "PERCENT"}, {"Amount", 10}}}));
  EXPECT_FLOAT_EQ(ally->GetCurHealth(), 75 + 12) << "12.5 rounds to 12";
  EXPECT_FLOAT_EQ(self->GetCurHealth(), 87);
  EXPECT_FLOAT_EQ(dead->GetCurHealth(), 0);
  Run(json::array({{{"kind", "A_Heal"}, {"TargetType", 0}, {"Amount", 5}}}));
  EXPECT_FLOAT_EQ(self->GetCurHealth(), 92);
  self->TempData.Clear();
  Run(json::array({{{"kind", "A_Heal"}, {"TargetType", 2}, {"Amount", 5}}}));
  EXPECT_FLOAT_EQ(self->GetCurHealth(), 92) << "no map, nobody healed";
}

TEST_F(ActionsTest, SpawnsBetweenBoundsAndStopsAtTheCap) {
  AddAssets(R"({"kind": "Prefab", "name": "E_Minion", "components": [{"type": "Zombie", "Stats": [{"Type": "ST_Health", "Value": 5}]},
               {"type": "Collider2D", "radius": 0.2}]})");
  std::set<size_t> counts;
  // Thirty rounds give 2, 3 and 4 each time to turn up. Killing the enemies after each round keeps
  // the total away from the cap of 30, which would cut the counts short.
  for (int i = 0; i < 30; ++i) {
    const size_t before = Manager().GetAllEntities().size();
    Run(json::array({{{"kind", "A_SpawnEntity"}, {"EntityToSpawn", "E_Minion"}, {"Amount", {2, 4}}, {"Offset", {0, 3, 0}}}}), 1);
    counts.insert(Manager().GetAllEntities().size() - before);
    Manager().KillAllEntities(F::ENEMY, true);
    Step();
  }
  EXPECT_EQ(counts, (std::set<size_t>{2, 3, 4}));
  // 27 enemies and the hero make 28, so only two of the four asked for next still fit.
  for (int i = 0; i < 27; ++i) Enemy({-4 + 0.3f * i, 4});
  Step();
  ASSERT_EQ(Manager().GetAllEntities().size(), 28u);
  Run(json::array({{{"kind", "A_SpawnEntity"}, {"EntityToSpawn", "E_Minion"}, {"Amount", {4, 4}}}}), 1);
  EXPECT_EQ(Manager().GetAllEntities().size(), 30u) << "30 registered entities stop the spawning";
}

// One Step is enough in each case because the skill moves the hero at once; walking 2 units at
// speed 2 would take about a second.
TEST_F(ActionsTest, MoveToBesideTheTargetAvoidsTheEdgeAndObstacles) {
  Entity* target = Enemy({-3.8f, 2});
  Step();
  self->SetTarget(target);
  self->State = Entity::StateTypes::NORMAL;
  self->GetNode().SetPosition(Vec2{-4.2f, 0});  // left of the target, next to the left edge
  self->Skills = {AddSkill("SK_Beside", json::array({{{"kind", "A_MoveTo"}, {"PreferHorizontal", true}, {"MoveInstantlyIfOutOfRange", true},
                                                      {"MaxYDist", 0.5}}}))};
  self->State = Entity::StateTypes::STUNNED;
  self->RunSkill(self->Skills[0]);
  Step();
  EXPECT_GT(self->Position().x, target->Position().x) << "the left spot is off the field, so the right one";
  EXPECT_NEAR(self->Position().y, 2, 1e-4f);
  // An obstacle on the right leaves the left spot.
  Node* rock = CreateNode("Rock");
  // The rock stands just right of the target and the hero waits on that side too, so an x below 0
  // means it landed on the far side.
  rock->SetPosition(Vec2{0.5f, -2});
  rock->AddComponent<Collider2D>()->radius = 0.5f;
  rock->GetComponent<Collider2D>()->Refresh();
  rock->AddComponent<Obstacle>()->AvoidanceRange = 1;
  Entity* t2 = Enemy({0, -2});
  Step();
  self->SetTarget(t2);
  self->GetNode().SetPosition(Vec2{2, 1});
  self->RunSkill(self->Skills[0]);
  Step();
  EXPECT_LT(self->Position().x, 0);
  // By the edge with the far side blocked: the spot off the field is never taken.
  Node* wall = CreateNode("Wall");
  wall->SetPosition(Vec2{-2.5f, 6});
  wall->AddComponent<Collider2D>()->radius = 0.5f;
  wall->GetComponent<Collider2D>()->Refresh();
  wall->AddComponent<Obstacle>()->AvoidanceRange = 1;
  Entity* t3 = Enemy({-3.8f, 6});
  Step();
  self->SetTarget(t3);
  self->GetNode().SetPosition(Vec2{-4.2f, 4});
  self->RunSkill(self->Skills[0]);
  Step();
  EXPECT_NEAR(self->Position().x, -4.2f, 1e-4f) << "no free spot beside it: it stays";
  EXPECT_NEAR(self->Position().y, 4, 1e-4f);
}

TEST_F(ActionsTest, MoveToWalksOntoOrTowardsTheTarget) {
  Entity* target = Enemy({0, 3});
  Step();
  self->SetTarget(target);
  // MoveTo walks only in the NORMAL state; the frozen brain leaves the walking to the action.
  Manager().SetEntityCanAct(false);
  self->State = Entity::StateTypes::NORMAL;
  // Distance counts from the hero's start, not as a gap to the target: the goal is y = 1 on the
  // way to y = 3, and the walk ends at about 0.9.
  Run(json::array({{{"kind", "A_MoveTo"}, {"FixedDistance", true}, {"Distance", 1}, {"Speed", 1}}}), 1);
  StepSeconds(1);
  EXPECT_NEAR(self->Position().y, 0.9f, 0.06f) << "a constant-speed move stops within 0.1 of its goal";
  EXPECT_NEAR(self->Position().x, 0, 1e-4f);
}

TEST_F(ActionsTest, ConditionsAndChances) {
  Entity* t = Enemy({0, 1.65f});  // radii 0.3 + 0.3 + range 0.5 = 1.1 < 1.65
  Step();
  self->SetTarget(t);
  A_Condition cond;
  EXPECT_FALSE(cond.MetConditions(self));
  t->GetNode().SetPosition(Vec2{0, 1.05f});
  EXPECT_TRUE(cond.MetConditions(self));
  cond.ConditionType = A_Condition::ConditionTypes::CUSTOM_RANGE;
  // Even with both radii added this reaches 0.3 + 0.3 + 0.4 = 1.0, short of 1.05.
  cond.CustomRangeVal = 0.4f;
  EXPECT_FALSE(cond.MetConditions(self));
  cond.ConditionType = A_Condition::ConditionTypes::TARGET_ALIVE;
  EXPECT_TRUE(cond.MetConditions(self));
  t->Damage(nullptr, 500, true);
  EXPECT_FALSE(cond.MetConditions(self));
  self->SetTarget(nullptr);
  cond.ConditionType = static_cast<A_Condition::ConditionTypes>(9);
  EXPECT_FALSE(cond.MetConditions(self)) << "no target fails first";
  A_Chance never, always;
  never.Chance = 0;
  always.Chance = 100;
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(never.MetConditions(self));
    EXPECT_TRUE(always.MetConditions(self));
  }
}

// Each run of SK_Step adds 0.5 to x, so the position counts the runs. At one run per frame, ten
// frames are more than the three runs need.
TEST_F(ActionsTest, LoopRunsItsSkillTheGivenNumberOfTimes) {
  AddAssets(R"({"kind": "Skill", "name": "SK_Step", "Actions": [{"kind": "A_SetPosition", "Targets": "SELF", "AdditivePosition": true, "Position": [0.5, 0]}]})");
  Run(json::array({{{"kind", "A_Loop"}, {"SkillToLoop", "SK_Step"}, {"LoopAmount", 3}}}), 10);
  EXPECT_NEAR(self->Position().x, 1.5f, 1e-4f);
  Run(json::array({{{"kind", "A_Loop"}, {"SkillToLoop", "SK_Step"}, {"LoopAmount", 0}}}), 5);
  EXPECT_NEAR(self->Position().x, 1.5f, 1e-4f);
  // With 0 frames the first run has to happen inside RunSkill, from 1.5 to 2.0; the second waits
  // for the next Step.
  Run(json::array({{{"kind", "A_Loop"}, {"SkillToLoop", "SK_Step"}, {"LoopAmount", 2}, {"ExecuteInstantly", true}}}), 0);
  EXPECT_NEAR(self->Position().x, 2.0f, 1e-4f) << "one run per frame";
  Step();
  EXPECT_NEAR(self->Position().x, 2.5f, 1e-4f);
}

TEST_F(ActionsTest, ClearTempDataRemovesEveryKeyWithTheName) {
  self->TempData.Set("HIT_ONCE", TempHitList{1});
  self->TempData.Set("boss_HIT_ONCE_2", TempHitList{2});
  self->TempData.Set("TARGETS", TempTargets{});
  // The match is on part of the key: boss_HIT_ONCE_2 has more text on both sides of the name. The
  // delay keeps the skill unfinished during the checks.
  Run(json::array({{{"kind", "A_ClearTempData"}, {"TempDataToDelete", "HIT_ONCE"}}, {{"kind", "A_Delay"}, {"Delay", 5}}}), 2);
  EXPECT_FALSE(self->TempData.Has("HIT_ONCE"));
  EXPECT_FALSE(self->TempData.Has("boss_HIT_ONCE_2"));
  EXPECT_TRUE(self->TempData.Has("TARGETS"));
}

TEST_F(ActionsTest, AnimationOneShotsAndOverrides) {
  EntityAnimator* anim = self->Animator();
  ASSERT_NE(anim, nullptr);
  self->SetAnimation(Entity::AnimationTypes::WALK);
  EXPECT_EQ(anim->CurrentState(), "walk");
  // The first flag forces the clip in over what is playing, the second says whether later requests
  // may replace it. This one is locked for 0.3 seconds and then hands over to IDLE.
  anim->PlayAnimation(Entity::AnimationTypes::ATTACK, Entity::AnimationTypes::IDLE, 0.3f, true, false);
  self->SetAnimation(Entity::AnimationTypes::WALK);
  EXPECT_EQ(anim->CurrentState(), "attack") << "a one-shot that may not be overridden stays";
  anim->PlayAnimation(Entity::AnimationTypes::HURT, Entity::AnimationTypes::IDLE, 0.3f, false, true);
  EXPECT_EQ(anim->CurrentState(), "attack") << "not forced: the playing one-shot wins";
  StepSeconds(0.35);
  EXPECT_EQ(anim->CurrentState(), "idle") << "then its next state; the request made meanwhile was refused";
  Entity* t = Enemy({-2, 0});
  Step();
  self->SetTarget(t);
  // Turned right first, away from the target at x = -2, so the negative sign below comes from the
  // action.
  self->LookAtPosition({5, 0});
  Run(json::array({{{"kind", "A_PlayAnimation"}, {"CustomClip", "roar"}, {"AnimationDuration", 0.5}}}), 1);
  EXPECT_EQ(anim->CurrentState(), "roar");
  EXPECT_LT(self->FacingSign(), 0) << "turned to face the target";
}

TEST_F(ActionsTest, HitFlashesAndDeathDissolvesTheSprite) {
  Entity* e = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(10)}, {"deathFadeOutTime", 1}}, {2, 2});
  auto* sprite = e->SpriteHolder->AddComponent<Sprite>();
  Step();
  e->Damage(nullptr, 2, true);
  EXPECT_NEAR(sprite->FlashColor().r, 1, 0.01f);
  // At 4 per second a full flash is gone after 0.25 seconds.
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(sprite->FlashColor().r, 0) << "the flash fades at speed 4";
  // 8 health is left, so this kills; half of the 1 second dissolve then gives about 0.5.
  e->Damage(nullptr, 20, true);
  StepSeconds(0.5);
  EXPECT_NEAR(sprite->DissolveFade(), 0.5f, 0.05f);
}

TEST_F(ActionsTest, GunAimsAtTheTargetWithinItsLimits) {
  Node* gun = CreateNode("Gun", &self->GetNode());
  auto* rot = self->GetNode().AddComponent<GunRotator>();
  rot->rotateObject = gun;
  auto* ctrl = self->GetNode().AddComponent<GunRotatorController>();
  Entity* t = Enemy({2, 2});  // 45 degrees up and to the right
  Step();
  self->SetTarget(t);
  self->LookAtPosition({5, 0});
  Step();
  EXPECT_FLOAT_EQ(rot->rotation, 0) << "not aligning yet";
  // The rotation is the angle as a share of 45 degrees: (2, 2) gives 1, and (2, -0.5) later gives
  // atan(-0.25), -14.036 degrees, or about -0.31.
  Run(json::array({{{"kind", "A_AlignWeapon"}, {"EnableAlignWeapon", true}}}), 1);
  EXPECT_TRUE(ctrl->shouldAlign);
  EXPECT_NEAR(rot->rotation, 1, 1e-3f);
  EXPECT_NEAR(gun->LocalRotation(), 45, 0.1f);
  t->GetNode().SetPosition(Vec2{2, -0.5f});
  Step();
  EXPECT_NEAR(rot->rotation, -14.036f / 45, 2e-3f);
  self->SetTarget(nullptr);
  Step();
  EXPECT_FLOAT_EQ(rot->rotation, 0);
  EXPECT_FLOAT_EQ(gun->LocalRotation(), 0);
}

TEST_F(ActionsTest, HeroRetargetsOnContactWithACloserEnemy) {
  Entity* farTarget = Enemy({0, 4});
  Step();
  self->SetTarget(farTarget);
  self->State = Entity::StateTypes::NORMAL;
  Entity* intruder = Enemy({3, 0});
  Step();
  // 0.5 is less than the two radii of 0.3 together, so the colliders overlap and the contact
  // starts within the next steps.
  intruder->GetNode().SetPosition(Vec2{0.5f, 0});
  Step(2);
  EXPECT_EQ(self->CurrentTarget(), intruder);
}

}  // namespace
}  // namespace ev::test
