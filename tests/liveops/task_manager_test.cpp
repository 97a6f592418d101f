/*
 * Drives the task list from statistic changes to claimed rewards and checks what the task bar
 * shows on the way. Raising a statistic moves the current task towards its goal,
 * AcceptCompletedTask pays and moves on, and a RANDOM entry in the scripted list is filled from
 * the random tasks. Statistics live outside the scene, so they can be set before a manager exists
 * and survive changes to its lists. Some tests replace those lists in memory, and a random slot
 * may then need a new roll.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "liveops/task_manager.h"
#include "liveops/ui_task_manager.h"
#include "liveops_fixture.h"

namespace ev::test {
namespace {

using Stats = StatisticManager::StatisticTypes;

// A, B and C have fixed goals, and SLOT stands for a task drawn from R1 to R3. R3 needs zone 2,
// which leaves R1 and R2 to be drawn at the start.
class TaskTest : public LiveOpsFixture {
 protected:
  void SetUp() override {
    LiveOpsFixture::SetUp();
    AddAssets(R"([
      {"kind": "TaskData", "name": "A", "Type": "KILLED", "GoalValue": 3, "Rewards": [{"Type": "RT_Gold", "Amount": 10}]},
      {"kind": "TaskData", "name": "B", "Type": "TAPS", "GoalValue": 2, "Rewards": [{"Type": "RT_Gems", "Amount": 1}]},
      {"kind": "TaskData", "name": "C", "Type": "REACHED_WAVE", "GoalValue": 5, "TotalValue": true,
       "Rewards": [{"Type": "RT_Gold", "Amount": 7}]},
      {"kind": "TaskData", "name": "SLOT", "Type": "RANDOM"},
      {"kind": "TaskData", "name": "R1", "Type": "BOMBS_USED", "GoalValue": 4, "Rewards": [{"Type": "RT_Gold", "Amount": 1}]},
      {"kind": "TaskData", "name": "R2", "Type": "KILLED", "GoalValue": 6, "Rewards": [{"Type": "RT_Gold", "Amount": 1}]},
      {"kind": "TaskData", "name": "R3", "Type": "TAPS", "GoalValue": 6, "MinZoneRequirement": 2,
       "Rewards": [{"Type": "RT_Gold", "Amount": 1}]},
      {"kind": "Prefab", "name": "P_Tasks", "components": [
        {"type": "TaskManager", "TasksCritical": ["A", "B", "SLOT", "C"], "TasksRandom": ["R1", "R2", "R3"]}]},
      {"kind": "Prefab", "name": "P_Bar", "components": [
        {"type": "UITaskManager", "StatisticIcons": {"KILLED": "icon_skull"}, "DefaultIcon": "icon_any"}]}
    ])");
  }
  // The bar exists before the manager's first step, so its state is filled when the test begins.
  TaskManager& Start() {
    Ledger();
    Make<UITaskManager>("P_Bar");
    TaskManager& tm = Make<TaskManager>("P_Tasks");
    Step();
    return tm;
  }
  // Raises the current task's statistic until it is complete, then claims it.
  void Finish(TaskManager& tm) {
    // A failed assertion in this helper leaves only the helper, and the calling test goes on.
    TaskData* t = tm.GetCurrentTask();
    ASSERT_NE(t, nullptr);
    const std::string id = TaskManager::GetTaskID(*t);
    // Completion is read afresh each round, because the goal of a random task may be scaled. The
    // limit of 1000 stops the loop if the statistic never reaches the task.
    for (int i = 0; i < 1000 && !tm.GetMetaData(t).IsComplete(); ++i) {
      if (t->Type == Stats::REACHED_WAVE) StatisticManager::SetStatistic(t->Type, id, StatisticManager::GetStatistic(t->Type, id) + 1);
      else StatisticManager::AddStatistic(t->Type, id, 1);
    }
    ASSERT_TRUE(tm.AcceptCompletedTask()) << t->ID;
  }
};

TEST_F(TaskTest, ScriptedListRunsThroughItsRandomSlotAndWrapsAround) {
  TaskManager& tm = Start();
  std::vector<std::string> seen;
  // Five rounds over a list of four entries, so the last one shows the wrap back to A.
  for (int i = 0; i < 5; ++i) {
    seen.push_back(tm.GetCurrentTask()->ID);
    Finish(tm);
  }
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "A");
  EXPECT_EQ(seen[1], "B");
  EXPECT_TRUE(seen[2] == "R1" || seen[2] == "R2") << seen[2];  // R3 needs zone 2
  EXPECT_EQ(seen[3], "C");
  EXPECT_EQ(seen[4], "A");
  // The accepted random task counts under its id and under "all".
  EXPECT_EQ(Stat(Stats::REPEATABLE_TASKS_COMPLETED, seen[2]), 1);
  EXPECT_EQ(Stat(Stats::REPEATABLE_TASKS_COMPLETED, "all"), 1);
  // A pays 10, the random task 1, C 7 and the second A 10 again, 28 in all. B pays its gem
  // separately.
  EXPECT_EQ(Amount("RT_Gold"), 10 + 1 + 7 + 10);
  EXPECT_EQ(Amount("RT_Gems"), 1);
}

TEST_F(TaskTest, UnfinishedTaskPaysNothing) {
  TaskManager& tm = Start();
  StatisticManager::AddStatistic(Stats::KILLED, "all", 2);
  EXPECT_FALSE(tm.AcceptCompletedTask());
  EXPECT_EQ(tm.GetCurrentTask()->ID, "A");
  EXPECT_EQ(Amount("RT_Gold"), 0);
  // A reference to the bar's state, so the checks after the third kill see the new values without
  // fetching it again. No frame is stepped: the bar follows the statistic at once.
  const auto& bar = UITaskManager::Ins()->State();
  EXPECT_EQ(bar.buttonLabel, "In Progress");
  EXPECT_FALSE(bar.buttonInteractable);
  EXPECT_EQ(bar.progressText, "2/3");
  EXPECT_EQ(bar.icon, "icon_skull");
  StatisticManager::AddStatistic(Stats::KILLED, "all", 1);
  EXPECT_EQ(bar.buttonLabel, "Complete Task");
  EXPECT_TRUE(bar.complete);
  EXPECT_EQ(bar.rewardText, "10");
  EXPECT_EQ(bar.rewardIcon, "icon_gold");
}

TEST_F(TaskTest, RandomTaskNeverRepeatsWhileAnotherIsEligible) {
  TaskManager& tm = Start();
  // With the slot as the only entry, each accepted task is followed by another random one. Only R1
  // and R2 are eligible, so the two have to alternate.
  tm.TasksCritical = {Assets().Get<TaskData>("SLOT")};
  for (int i = 0; i < 12; ++i) {
    const std::string before = tm.GetCurrentTask()->ID;
    Finish(tm);
    EXPECT_NE(tm.GetCurrentTask()->ID, before);
    EXPECT_NE(tm.GetCurrentTask()->ID, "R3");
  }
  // With a single eligible task it comes again.
  tm.TasksRandom = {Assets().Get<TaskData>("R1")};
  // The current task was still drawn from the old list, so the slot is rolled again before the
  // check.
  tm.RollRandomTask();
  Finish(tm);
  EXPECT_EQ(tm.GetCurrentTask()->ID, "R1");
}

// The goal is (n + 1) / 12 * base * r, rounded and never below the base, where n is the number of
// random tasks accepted and r a random factor from 0.75 to 1.25.
TEST_F(TaskTest, RandomGoalGrowsWithTasksDoneAndNeverFallsBelowItsBase) {
  TaskManager& tm = Start();
  tm.TasksCritical = {Assets().Get<TaskData>("SLOT")};
  tm.TasksRandom = {Assets().Get<TaskData>("R2")};  // goal 6, scaling 12
  tm.RollRandomTask();
  // n = 0: 1/12 * 6 * r < 6, so the base goal holds.
  EXPECT_EQ(tm.GetMetaData(tm.GetCurrentTask()).ScaledGoalValue, 6);
  // n counts every id of the statistic: 30 accepted tasks give n = 60.
  StatisticManager::AddStatistic(Stats::REPEATABLE_TASKS_COMPLETED, "R2", 29);
  // Added before Finish, because the next goal is worked out when the task is accepted. The
  // accepted task adds one more under its id and one under "all": 29 + 29 + 2 = 60.
  StatisticManager::AddStatistic(Stats::REPEATABLE_TASKS_COMPLETED, "all", 29);
  Finish(tm);
  const double goal = tm.GetMetaData(tm.GetCurrentTask()).ScaledGoalValue;
  // round(61 / 12 * 6 * r) for r in [0.75, 1.25]
  EXPECT_GE(goal, 23);
  // 61 / 12 * 6 = 30.5. Times 0.75 that is 22.875, rounded to 23, and times 1.25 it is 38.125,
  // rounded to 38.
  EXPECT_LE(goal, 38);
}

TEST_F(TaskTest, OffsetsAndTotalsFollowTheirRules) {
  AddAssets(R"([
    {"kind": "TaskData", "name": "OFF", "Type": "TAPS", "GoalValue": 10, "ValueOffset": 5},
    {"kind": "TaskData", "name": "TOT", "Type": "KILLED", "GoalValue": 10, "TotalValue": true, "ValueOffset": 4},
    {"kind": "TaskData", "name": "ZONE", "Type": "REACHED_ZONE", "GoalValue": 3, "TotalValue": true},
    {"kind": "Prefab", "name": "P_T2", "components": [{"type": "TaskManager", "TasksCritical": ["OFF", "TOT", "ZONE"]}]}
  ])");
  // Raised before the manager exists, so the first task starts from 100 taps and the second finds
  // 12 kills already made.
  StatisticManager::AddStatistic(Stats::TAPS, "all", 100);
  StatisticManager::AddStatistic(Stats::KILLED, "all", 12);
  Ledger();
  Make<UITaskManager>("P_Bar");
  TaskManager& tm = Make<TaskManager>("P_T2");
  Step();
  const auto& bar = UITaskManager::Ins()->State();
  // Non-total with offset 5: counted from 100, done after +5 of 10.
  EXPECT_EQ(bar.sliderValue, 5);
  EXPECT_EQ(bar.sliderMax, 15);
  // The offset of 5 counts towards the goal of 10: four taps make 9, and the fifth completes it.
  StatisticManager::AddStatistic(Stats::TAPS, "all", 4);
  EXPECT_FALSE(tm.GetMetaData(tm.GetCurrentTask()).IsComplete());
  StatisticManager::AddStatistic(Stats::TAPS, "all", 1);
  EXPECT_TRUE(tm.GetMetaData(tm.GetCurrentTask()).IsComplete());
  ASSERT_TRUE(tm.AcceptCompletedTask());
  // Total with offset: start and current both carry it, so 12 kills of 10 is done at once.
  EXPECT_TRUE(tm.GetMetaData(tm.GetCurrentTask()).IsComplete());
  // The goal of 10 and the offset of 4 give the range of 14. The value would be 12 + 4 = 16, so
  // the bar stops at 14.
  EXPECT_EQ(bar.sliderMax, 14);
  EXPECT_EQ(bar.progressText, "14/14");  // the slider keeps 16 inside its range
  ASSERT_TRUE(tm.AcceptCompletedTask());
  // A zone task shows the highest zone instead of a fraction, and reads 1 before this test has set
  // any.
  EXPECT_EQ(bar.progressText, "Highest: 1");
  StatisticManager::SetStatistic(Stats::REACHED_ZONE, "max", 2);
  EXPECT_EQ(bar.progressText, "Highest: 2");
}

// The kills drop from 2 to 0 in the middle of task A. Both the start value and the bar must read 0
// afterwards.
TEST_F(TaskTest, CounterGoingDownMovesTheStartSoProgressNeverTurnsNegative) {
  TaskManager& tm = Start();
  StatisticManager::AddStatistic(Stats::KILLED, "all", 2);
  StatisticManager::ResetAll();
  StatisticManager::AddStatistic(Stats::KILLED, "all", 0);
  const TaskManager::TaskMetaData& m = tm.GetMetaData(tm.GetCurrentTask());
  EXPECT_EQ(m.StartValue, 0);
  EXPECT_EQ(UITaskManager::Ins()->State().sliderValue, 0);
}

TEST_F(TaskTest, RestartKeepsTheSameRandomTaskRecordAndGoal) {
  TaskManager* tm = &Start();
  tm->TasksCritical = {Assets().Get<TaskData>("SLOT")};
  // Moves the scaling well above the base goals, so that a goal rolled again after the restart
  // would probably differ. After the claim n is 42, which puts R1 between 11 and 18 and R2 between
  // 16 and 27.
  StatisticManager::AddStatistic(Stats::REPEATABLE_TASKS_COMPLETED, "all", 40);
  Finish(*tm);
  const std::string id = tm->GetCurrentTask()->ID;
  // A copy, because the manager and its records go away with the session.
  const TaskManager::TaskMetaData before = tm->GetMetaData(tm->GetCurrentTask());
  EndSession();
  // The list changed above was only in memory, so the second session needs a prefab that holds the
  // slot as its only entry.
  AddAssets(R"({"kind": "Prefab", "name": "P_SlotOnly", "components": [
    {"type": "TaskManager", "TasksCritical": ["SLOT"], "TasksRandom": ["R1", "R2", "R3"]}]})");
  Ledger();
  tm = &Make<TaskManager>("P_SlotOnly");
  Step();
  ASSERT_EQ(tm->GetCurrentTask()->ID, id);
  const TaskManager::TaskMetaData after = tm->GetMetaData(tm->GetCurrentTask());
  EXPECT_EQ(after.ScaledGoalValue, before.ScaledGoalValue);
  EXPECT_EQ(after.StartValue, before.StartValue);
}

// The singular is used only for a goal of 1, and irregular plurals such as "heroes" are covered.
// REFINED shows the resource's display name, Gold, while EARNED shows the asset name, RT_Gold.
TEST_F(TaskTest, GeneratedTitlesAndPlurals) {
  AddAssets(R"([
    {"kind": "TaskData", "name": "K", "Type": "KILLED", "GoalValue": 25},
    {"kind": "TaskData", "name": "U1", "Type": "UNLOCKED_CHARACTER", "GoalValue": 1},
    {"kind": "TaskData", "name": "U2", "Type": "UNLOCKED_CHARACTER", "GoalValue": 2},
    {"kind": "TaskData", "name": "T1", "Type": "TIERED_UP_CHARACTER", "GoalValue": 1},
    {"kind": "TaskData", "name": "O3", "Type": "OPENED_CHEST", "GoalValue": 3},
    {"kind": "TaskData", "name": "RT1", "Type": "REPEATABLE_TASKS_COMPLETED", "GoalValue": 1},
    {"kind": "TaskData", "name": "RT4", "Type": "REPEATABLE_TASKS_COMPLETED", "GoalValue": 4},
    {"kind": "TaskData", "name": "CR", "Type": "REFINED", "GoalValue": 12, "ResourceType": "RT_Gold"},
    {"kind": "TaskData", "name": "EA", "Type": "EARNED", "GoalValue": 1500, "ResourceType": "RT_Gold"},
    {"kind": "TaskData", "name": "Z", "Type": "REACHED_ZONE", "GoalValue": 2},
    {"kind": "TaskData", "name": "D", "Type": "KILLED", "GoalValue": 2, "Description": "Clear the gate"}
  ])");
  TaskManager& tm = Start();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"K", "Kill 25 enemies"},       {"U1", "Unlock 1 hero"},          {"U2", "Unlock 2 heroes"},
      {"T1", "Tier up 1 hero"},       {"O3", "Open 3 chests"},          {"RT1", "Complete 1 Repeatable Task"},
      {"RT4", "Complete 4 Repeatable Tasks"}, {"CR", "Craft 12 Gold"}, {"EA", "Earn 1500 RT_Gold"},
      {"Z", "Reach Zone 2"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(tm.GetTaskTitle(Assets().Get<TaskData>(name)), text) << name;
  // The bar prefers the authored description.
  tm.TasksCritical = {Assets().Get<TaskData>("D")};
  // The list was replaced without telling the bar, so it has to be refreshed by hand.
  UITaskManager::Ins()->UpdateTask();
  EXPECT_EQ(UITaskManager::Ins()->State().text, "Clear the gate");
}

TEST_F(TaskTest, UnknownStatisticAndDuplicatesWarnAndAreSafe) {
  // Opened before the assets are added, because the unknown statistic is reported while they load.
  // The duplicate is reported later, when the manager starts.
  LogCapture log;
  AddAssets(R"([
    {"kind": "TaskData", "name": "BAD", "Type": "JUMPED", "GoalValue": 1},
    {"kind": "Prefab", "name": "P_T3", "components": [{"type": "TaskManager", "TasksCritical": ["BAD", "A", "A"]}]}
  ])");
  EXPECT_TRUE(log.Contains("unknown statistic \"JUMPED\""));
  Ledger();
  TaskManager& tm = Make<TaskManager>("P_T3");
  Step();
  EXPECT_TRUE(log.Contains("Duplicate skill id: A"));
  // Three authored entries leave two, and the unusable BAD at the front does not become the
  // current task.
  ASSERT_EQ(tm.TasksCritical.size(), 2u);
  EXPECT_EQ(tm.GetCurrentTask()->ID, "A");
}

// Without tasks the current one is null, so callers of GetCurrentTask have to check it. Accepting
// is refused, and the bar reports that it has no task.
TEST_F(TaskTest, EmptyListsGiveNoTaskAndNothingHappens) {
  AddAssets(R"({"kind": "Prefab", "name": "P_Empty", "components": [{"type": "TaskManager"}]})");
  Ledger();
  Make<UITaskManager>("P_Bar");
  TaskManager& tm = Make<TaskManager>("P_Empty");
  Step();
  EXPECT_EQ(tm.GetCurrentTask(), nullptr);
  EXPECT_FALSE(tm.AcceptCompletedTask());
  EXPECT_FALSE(UITaskManager::Ins()->State().hasTask);
}

// After one claim the list stands at B. A lies before that position and counts as finished, B is
// still running, and an id that is not in the list gives false.
TEST_F(TaskTest, FinishedCriticalTaskLooksAtThePositionInTheList) {
  TaskManager& tm = Start();
  Finish(tm);
  EXPECT_TRUE(tm.FinishedCriticalTask("A"));
  EXPECT_FALSE(tm.FinishedCriticalTask("B"));
  EXPECT_FALSE(tm.FinishedCriticalTask("NOPE"));
}

}  // namespace
}  // namespace ev::test
