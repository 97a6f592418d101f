// The action runner (gates, delays, durations), the attack step (weighted or in order, the
// special skill and its cooldown), interruption, and status changes that last one skill.
#include <gtest/gtest.h>

#include <vector>

#include "combat/combat_context.h"
#include "combat/combat_fixture.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ev::test {
namespace {

using json = nlohmann::json;

// The action under test leaves its mark in TempData under prefix + "TARGET_POSITION", the key that
// Stored looks up. A different prefix per action shows which of them ran.
json Store(const std::string& prefix, float delay = 0, float duration = -1) {
  return {{"kind", "A_StoreVariable"}, {"VariablePrefix", prefix}, {"Delay", delay}, {"Duration", duration}};
}
// The force flag matters only when the condition is not the first action; in first place it gates
// the skill either way.
json Alive(bool force = false) {
  return {{"kind", "A_Condition"}, {"ConditionType", "TARGET_ALIVE"}, {"ForceCheckCondition", force}};
}
// The y value serves as a signature: after a run, the caster's position tells which skill it was.
json SetY(float y) { return {{"kind", "A_SetPosition"}, {"Targets", "SELF"}, {"Position", {0, y}}}; }

// Two opposing units, three apart, with the caster frozen so that nothing runs unless a test
// starts it. Tests that want the brain to choose skills set the state back to NORMAL themselves.
class SkillRunnerTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    self = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100, 10, 0.5f, 0, 100)}}, {0, 0});
    foe = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, -3});
    Step();
    self->State = Entity::StateTypes::STUNNED;  // the brain waits; the tests drive the skills
    // With the brain waiting, the target is given by hand; the conditions and the stored position
    // depend on it.
    self->SetTarget(foe);
  }
  // Only meaningful while the data lives: interruption and the end of ExecuteSkill both empty
  // TempData.
  bool Stored(const std::string& prefix) { return self->TempData.Has(prefix + "TARGET_POSITION"); }
  Entity* self = nullptr;
  Entity* foe = nullptr;
};

TEST_F(SkillRunnerTest, FirstActionIsTheGateAndEndsTheSkill) {
  Skill* s = AddSkill("SK_Gated", json::array({Alive(), Store("a_")}));
  int ended = 0;
  s->OnSkillEnded.Subscribe([&](Skill*, Entity*) { ++ended; });
  // The target has to be dead before the gate is asked, so that TARGET_ALIVE fails both in
  // MetConditions and in the run.
  foe->Damage(nullptr, 1000, true);
  EXPECT_FALSE(s->MetConditions(self));
  self->RunSkill(s);
  Step();
  EXPECT_FALSE(Stored("a_"));
  EXPECT_EQ(ended, 1) << "a stopped run still ends normally";
  EXPECT_FALSE(s->OnSkillEnded.HasListeners()) << "one run per subscription";
}

TEST_F(SkillRunnerTest, LaterConditionsOnlyCountWhenForced) {
  // Both skills hold the same failing condition in second place. The lax one passes over it and
  // writes b_; the strict one stops there, after c_ but before d_.
  Skill* lax = AddSkill("SK_Lax", json::array({Store("a_"), Alive(false), Store("b_")}));
  Skill* strict = AddSkill("SK_Strict", json::array({Store("c_"), Alive(true), Store("d_")}));
  foe->Damage(nullptr, 1000, true);
  // Both runs share the caster's TempData, so the four prefixes must differ.
  self->RunSkill(lax);
  self->RunSkill(strict);
  Step(3);
  EXPECT_TRUE(Stored("a_"));
  EXPECT_TRUE(Stored("b_"));
  EXPECT_TRUE(Stored("c_"));
  EXPECT_FALSE(Stored("d_"));
}

TEST_F(SkillRunnerTest, DelaysAndDurationsPaceTheActions) {
  AddSkill("SK_Slow", json::array({Store("loop_", 0.5f)}));
  Skill* s = AddSkill("SK_Paced", json::array({
      Store("first_"),
      {{"kind", "A_Loop"}, {"SkillToLoop", "SK_Slow"}, {"Duration", 0}},  // started, not waited for
      Store("second_"),
      {{"kind", "A_Loop"}, {"SkillToLoop", "SK_Slow"}, {"Duration", 1.0}},  // waited for 1 s
      Store("third_", 0.25f),
  }));
  self->RunSkill(s);
  // The second loop starts about now. Its 1 s plus the 0.25 s delay puts third_ at about 1.25 s,
  // while the looped skill writes loop_ after 0.5 s. The checks at 0.6, 1.15 and 1.35 s fall on
  // either side of these moments.
  Step(3);
  EXPECT_TRUE(Stored("second_")) << "Duration 0 goes on at once";
  EXPECT_FALSE(Stored("loop_")) << "the started action has not written yet";
  StepSeconds(0.6);
  EXPECT_TRUE(Stored("loop_"));
  EXPECT_FALSE(Stored("third_"));
  StepSeconds(0.55);  // 1 s duration plus 0.25 s delay have not both passed
  EXPECT_FALSE(Stored("third_"));
  StepSeconds(0.2);
  EXPECT_TRUE(Stored("third_"));
}

TEST_F(SkillRunnerTest, SkillWithoutActionsNeverRunsAndWarns) {
  Skill* empty = AddSkill("SK_Empty", json::array());
  LogCapture log;
  EXPECT_FALSE(empty->MetConditions(self));
  EXPECT_TRUE(log.Contains("Skill not met conditions"));
  self->Skills = {empty};
  // Waking the brain makes it choose from a list whose only skill can't pass.
  self->State = Entity::StateTypes::NORMAL;
  int finished = 0;
  self->OnSkillFinished.Subscribe([&](Entity*) { ++finished; });
  StepSeconds(1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(self->CurrentTarget(), nullptr) << "a failed pick drops the target";
}

TEST_F(SkillRunnerTest, ChanceGateRollsTwiceAndCanSpendTheAttack) {
  // A seed whose first roll passes 50 % and whose second fails.
  uint64_t seed = 0;
  // The gate rolls once when the skill is picked and again when it runs. This search replays two
  // rolls per seed until the first is at most 50 and the second above it.
  for (; seed < 10000; ++seed) {
    Random::InitState(seed);
    const int r1 = Random::Range(1, 101), r2 = Random::Range(1, 101);
    if (r1 <= 50 && r2 > 50) break;
  }
  Skill* s = AddSkill("SK_Coin", json::array({{{"kind", "A_Chance"}, {"Chance", 50}}, Store("won_")}));
  Skill* other = AddSkill("SK_Other", json::array({Store("other_")}));
  self->Skills = {s, other};
  self->ExecuteSkillInOrder = true;
  int finished = 0;
  self->OnSkillFinished.Subscribe([&](Entity*) { ++finished; });
  // Seeded again right before the attack, because the search has used up rolls. A draw placed
  // between here and the gate would shift the pair.
  Random::InitState(seed);
  self->StartRoutine(self->DoAttack());
  // The pick succeeded, so the run stopped by its second roll still counts as an attack: it raises
  // the finish event and sets the delay.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(self->SkillIndex(), 1) << "the index moves on";
  EXPECT_FALSE(Stored("won_"));
  EXPECT_FLOAT_EQ(self->AttackDelay(), 0.5f);
}

TEST_F(SkillRunnerTest, InOrderSkillsCycleAndTheSpecialAdvancesTheIndex) {
  self->Skills = {AddSkill("SK_One", json::array({SetY(1)})), AddSkill("SK_Two", json::array({SetY(2)})),
                  AddSkill("SK_Three", json::array({SetY(3)}))};
  self->SpecialSkill = AddSkill("SK_Special", json::array({SetY(4)}));
  self->SpecialSkillCooldown = 2.2f;
  self->TempSpecialSkillCooldown = 1.1f;
  self->ExecuteSkillInOrder = true;
  self->State = Entity::StateTypes::NORMAL;
  std::vector<int> ran;
  // The position is read inside the event, before a later skill can overwrite it.
  self->OnSkillFinished.Subscribe([&](Entity* e) { ran.push_back(static_cast<int>(std::lround(e->Position().y))); });
  StepSeconds(8);
  ASSERT_GE(ran.size(), 8u);
  int index = 0, specials = 0;
  // Replays the index beside the recorded runs. A special takes the place of the skill whose turn
  // it was: after 1, 4 the next run must be 3, not 2.
  for (size_t i = 0; i < ran.size(); ++i) {
    if (ran[i] == 4) {
      ++specials;
    } else {
      EXPECT_EQ(ran[i], index + 1) << "run " << i;
    }
    index = (index + 1) % 3;
  }
  // The first special is due after 1.1 s and later ones at least 2.2 s apart, so 8 s leave ample
  // room for two.
  EXPECT_GE(specials, 2);
  EXPECT_GT(self->TempSpecialSkillCooldown, 0);
}

TEST_F(SkillRunnerTest, OnlyASpecialSkillWaitsForItsCooldown) {
  self->SpecialSkill = AddSkill("SK_OnlySpecial", json::array({Store("s_")}));
  self->SpecialSkillCooldown = 5;
  self->TempSpecialSkillCooldown = 3;
  int finished = 0;
  self->OnSkillFinished.Subscribe([&](Entity*) { ++finished; });
  // Skills is empty and the special still has 3 left, so there is nothing to pick: the target is
  // dropped and the unit goes back to moving.
  self->StartRoutine(self->DoAttack());
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(self->CurrentTarget(), nullptr);
  EXPECT_EQ(self->MoveType, Entity::MoveTypes::MOVE);
  // The failed pick cleared the target, so it must be set again before the second attempt.
  self->SetTarget(foe);
  self->TempSpecialSkillCooldown = 0;
  self->StartRoutine(self->DoAttack());
  Step(2);
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(self->TempSpecialSkillCooldown, 5);
}

TEST_F(SkillRunnerTest, WaveChangeShortensTheSpecialCooldown) {
  self->TempSpecialSkillCooldown = 20;
  CombatContext::RaiseWaveChanged(2);
  // The bounds allow a cut of 1 to 10 from the starting 20.
  EXPECT_GE(self->TempSpecialSkillCooldown, 10);
  EXPECT_LE(self->TempSpecialSkillCooldown, 19);
  self->TempSpecialSkillCooldown = 3;
  // Each cut is at least 1, so 3 is used up by the third wave at the latest, and the remaining
  // ones test the floor.
  for (int i = 0; i < 5; ++i) CombatContext::RaiseWaveChanged(3 + i);
  EXPECT_FLOAT_EQ(self->TempSpecialSkillCooldown, 0) << "never below zero";
}

TEST_F(SkillRunnerTest, PushInterruptsUnlessUninterruptible) {
  self->Status = Entity::StatusTypes::PUSHABLE;
  self->State = Entity::StateTypes::NORMAL;
  self->Skills = {AddSkill("SK_Long", json::array({Store("early_"), Store("late_", 1.0f)}))};
  int finished = 0;
  self->OnSkillFinished.Subscribe([&](Entity*) { ++finished; });
  // Stops in the middle of the 1 s delay of late_, with early_ already written.
  StepSeconds(0.2);
  ASSERT_TRUE(self->SkillRunning());
  ASSERT_TRUE(Stored("early_"));
  self->Push({0.5f, 0}, false);
  EXPECT_FALSE(self->SkillRunning());
  EXPECT_TRUE(self->TempData.Empty());
  EXPECT_EQ(self->CurrentTarget(), nullptr);
  // Longer than the 0.8 s the skill had left, so a run that survived the push would have finished
  // by now.
  StepSeconds(1.2);
  EXPECT_EQ(finished, 0) << "an interrupted skill raises nothing";

  self->SetTarget(foe);
  self->Status = static_cast<Entity::StatusTypes>(1 | 16);  // PUSHABLE | UNINTERRUPTIBLE
  StepSeconds(1.0);
  ASSERT_TRUE(self->SkillRunning());
  self->Push({0.5f, 0}, false);
  EXPECT_TRUE(self->SkillRunning());
  StepSeconds(1.2);
  // The brain may start the skill again within this time, so more than one finish is allowed.
  EXPECT_GE(finished, 1);
}

TEST_F(SkillRunnerTest, StatusChangeLastsUntilTheAttackSkillFinishes) {
  json guard = {{"kind", "A_SetStatus"}, {"StatusToChange", {"IMMUNE", "UNINTERRUPTIBLE"}}, {"Mode", "SET"}};
  json unset = {{"kind", "A_SetStatus"}, {"StatusToChange", "IMMUNE"}, {"Mode", "UNSET"}};
  self->Skills = {AddSkill("SK_Guard", json::array({guard, unset, Store("g_", 0.5f)}))};
  self->Status = Entity::StatusTypes::PUSHABLE;
  self->State = Entity::StateTypes::NORMAL;
  // Both status changes are done and the 0.5 s delay of g_ holds the skill open, which is when the
  // changed status can be seen.
  StepSeconds(0.2);
  ASSERT_TRUE(self->SkillRunning());
  EXPECT_TRUE(self->HasStatus(Entity::StatusTypes::IMMUNE)) << "the second change with the same keys does nothing";
  EXPECT_TRUE(self->HasStatus(Entity::StatusTypes::UNINTERRUPTIBLE));
  StepSeconds(0.5);
  EXPECT_FALSE(self->SkillRunning());
  // The whole earlier value comes back, not just the two flags taken away.
  EXPECT_EQ(self->Status, Entity::StatusTypes::PUSHABLE);
}

TEST_F(SkillRunnerTest, ExecuteSkillClearsTempDataAfterwards) {
  Skill* s = AddSkill("SK_Side", json::array({Store("side_"), Store("more_")}));
  self->ExecuteSkill(s);
  // side_ must be looked for before the run ends, since the end empties TempData.
  Step();
  EXPECT_TRUE(Stored("side_"));
  Step(3);
  EXPECT_TRUE(self->TempData.Empty());
}

TEST_F(SkillRunnerTest, RoutinesOfADestroyedEntityNeverRunAgain) {
  Skill* s = AddSkill("SK_Later", json::array({Store("x_"), {{"kind", "A_Loop"}, {"SkillToLoop", "SK_Later2"}}}));
  AddSkill("SK_Later2", json::array({Store("y_", 1.0f), SetY(5)}));
  s = Assets().Get<Skill>("SK_Later");
  self->RunSkill(s);
  // Counted while the run is pending, so that the later comparison shows the destroyed unit's
  // routines are gone.
  const size_t before = GetScene().Routines().Count();
  EXPECT_GT(before, 0u);
  // Well inside the 1 s delay of y_, so the unit is destroyed while a nested skill is waiting.
  StepSeconds(0.3);
  GetScene().Destroy(&self->GetNode());
  Step();
  StepSeconds(2);  // ASan would catch a resumed frame of the freed entity
  // Compared with the earlier count rather than zero, as other routines in the scene may go on.
  EXPECT_LT(GetScene().Routines().Count(), before);
  EXPECT_EQ(Manager().GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, true)->size(), 0u);
}

}  // namespace
}  // namespace ev::test
