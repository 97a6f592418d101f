// Broken content: a warning and a skipped step, never a crash.
#include <gtest/gtest.h>

#include "combat/actions/a_projectile.h"
#include "combat/combat_fixture.h"
#include "engine/log.h"

namespace ev::test {
namespace {

using json = nlohmann::json;

class BadInputTest : public CombatFixture {};

TEST_F(BadInputTest, ActionWithMissingTemplateWarnsAndDoesNothing) {
  LogCapture log;
  // The capture has to exist before AddSkill, since these warnings are raised while the skill
  // loads, before any unit runs it.
  Skill* s = AddSkill("SK_NoTemplate", json::array({{{"kind", "A_Projectile"}, {"Projectile", "PR_Nowhere"}},
                                                    {{"kind", "A_SpawnEntity"}, {"EntityToSpawn", "E_Nowhere"}, {"Amount", {2, 2}}}}));
  EXPECT_TRUE(log.Contains("Missing asset reference PR_Nowhere"));
  EXPECT_TRUE(log.Contains("has no projectile template"));
  EXPECT_TRUE(log.Contains("has no entity template"));
  Entity* a = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, 0});
  Entity* b = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, -2});
  Step();
  a->SetTarget(b);
  a->RunSkill(s);
  StepSeconds(0.5);
  // Only the two units made above may be registered. Neither the projectile nor the requested
  // spawn adds an entity.
  EXPECT_EQ(Manager().GetAllEntities().size(), 2u);
}

TEST_F(BadInputTest, MissingStatTypeWarnsAndReadsAsTheDefault) {
  LogCapture log;
  auto stats = BasicStats(100, 10);
  // The unknown stat is appended to an otherwise valid list, and the attack below still needs
  // ST_AttackDamage from that list. One bad entry must not cost the unit its other stats.
  stats.push_back(S("ST_DoesNotExist", 50));
  Entity* a = MakeUnit({{"Faction", "PLAYER"}, {"Stats", stats}}, {0, 0});
  Entity* b = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0.5f, 0});
  EXPECT_TRUE(log.Contains("ST_DoesNotExist"));
  Skill* s = AddSkill("SK_BadStat", json::array({{{"kind", "A_Attack"}, {"Shape", "CIRCLE"}, {"AttackSize", {2, 0}},
                                                  {"CustomStatForDamage", "ST_AlsoMissing"}}}));
  EXPECT_TRUE(log.Contains("ST_AlsoMissing"));
  Step();
  // A null stat type reads as 0 instead of being dereferenced.
  EXPECT_FLOAT_EQ(a->GetStat(nullptr), 0);
  a->RunSkill(s);
  Step();
  // The attack falls back to the 10 attack damage, so 100 becomes 90.
  EXPECT_FLOAT_EQ(b->GetCurHealth(), 90) << "no custom stat: the attack uses attack damage";
}

TEST_F(BadInputTest, EntityWithoutColliderOrAnimatorStillLives) {
  LogCapture log;
  // The last two arguments leave out the collider and the animator. The calls below then exercise
  // radius, push and attack animation without them.
  Entity* bare = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(50)}, {"Status", "PUSHABLE|THROWABLE"}}, {0, 0}, 0.5f, false, false);
  EXPECT_TRUE(log.Contains("has no Collider2D"));
  Entity* hero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, -1});
  Step();
  EXPECT_FLOAT_EQ(bare->ColliderRadius(), 0);
  bare->Damage(hero, 5, false);
  bare->Push({1, 0}, true);
  bare->PlayAttackAnimation();
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(bare->GetCurHealth(), 45);
  // Area attacks cannot find it; a targeted one still can.
  hero->SetTarget(bare);
  hero->RunSkill(AddSkill("SK_Direct", json::array({{{"kind", "A_Attack"}, {"Shape", "RECTANGLE"}, {"AttackSize", {1, 1}}}})));
  Step();
  // The hero's default attack damage of 10 takes the 45 left after the first hit down to 35. This
  // hit depends on SetTarget.
  EXPECT_FLOAT_EQ(bare->GetCurHealth(), 35);
  bare->Damage(nullptr, 100, true);
  // The wait lets the whole death sequence run on a unit that has no animator.
  StepSeconds(2);
  EXPECT_EQ(Manager().GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, true)->size(), 0u);
}

TEST_F(BadInputTest, UnknownKindsAndSelfLoopsAreSkipped) {
  LogCapture log;
  // One entry of each sort: an unknown kind, a loop onto its own skill, a name that is no asset,
  // and a number. Loading keeps only the loop, because its fault is reported when the skill runs,
  // not when it is read.
  Skill* s = AddSkill("SK_Odd", json::array({{{"kind", "A_Teleport"}}, {{"kind", "A_Loop"}, {"SkillToLoop", "SK_Odd"}}, "A_NotAnAsset", 42}));
  EXPECT_TRUE(log.Contains("unknown kind A_Teleport"));
  ASSERT_EQ(s->Actions.size(), 1u);
  Entity* a = MakeUnit({{"Stats", BasicStats(100)}}, {0, 0});
  Step();
  a->RunSkill(s);
  Step(3);
  EXPECT_TRUE(log.Contains("loops the skill it belongs to"));
}

TEST_F(BadInputTest, SkillsThatLoopEachOtherAreSkipped) {
  LogCapture log;
  // No skill here loops itself directly, so a check of the immediate target would miss the cycle
  // SK_A, SK_B, SK_C, SK_A; the whole chain has to be followed. SK_A also names SK_B before its
  // definition, so references must resolve across the batch.
  AddAssets(R"([
    {"kind": "Skill", "name": "SK_A", "Actions": [{"kind": "A_Loop", "SkillToLoop": "SK_B"}]},
    {"kind": "Skill", "name": "SK_B", "Actions": [{"kind": "A_Loop", "SkillToLoop": "SK_C"}]},
    {"kind": "Skill", "name": "SK_C", "Actions": [{"kind": "A_Loop", "SkillToLoop": "SK_A"}]},
    {"kind": "Skill", "name": "SK_Leaf", "Actions": [{"kind": "A_Heal", "Amount": 5}]},
    {"kind": "Skill", "name": "SK_Chain", "Actions": [{"kind": "A_Loop", "SkillToLoop": "SK_Leaf", "LoopAmount": 2}]}
  ])");
  Entity* a = MakeUnit({{"Stats", BasicStats(100)}}, {0, 0});
  Step();
  a->RunSkill(Assets().Get<Skill>("SK_A"));
  Step(3);
  EXPECT_TRUE(log.Contains("loops back into SK_A"));
  // A chain without a cycle still runs.
  a->SetCurHealth(50);
  a->RunSkill(Assets().Get<Skill>("SK_Chain"));
  Step(5);
  // Two loops of a 5 point heal raise 50 to 60, so the cycle check does not reject ordinary
  // nesting.
  EXPECT_FLOAT_EQ(a->GetCurHealth(), 60);
}

TEST_F(BadInputTest, BrokenFieldsFallBackToDefaults) {
  LogCapture log;
  // Each bad field falls back on its own: an unknown faction gives NEUTRAL, a text tier gives 0,
  // and a plain string for Skills gives an empty list. The valid Stats still load, which the final
  // 100 health confirms.
  Entity* e = MakeUnit({{"Faction", "SPACE_PIRATES"}, {"Status", 7.5}, {"Stats", BasicStats(100)}, {"Tier", "high"},
                        {"Skills", "SK_NotAList"}},
                       {0, 0});
  EXPECT_EQ(e->Faction, Entity::FactionTypes::NEUTRAL);
  EXPECT_EQ(e->Tier, 0);
  EXPECT_TRUE(e->Skills.empty());
  EXPECT_GT(log.WarningsAndErrors(), 0);
  Step();
  EXPECT_FLOAT_EQ(e->GetCurHealth(), 100);
}

}  // namespace
}  // namespace ev::test
