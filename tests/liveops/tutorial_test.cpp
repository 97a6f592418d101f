#include <gtest/gtest.h>

#include "combat/tapping/tap_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "liveops/task_manager.h"
#include "liveops/tutorial.h"
#include "liveops_fixture.h"
#include "run/run_links.h"

namespace ev::test {
namespace {

using Stats = StatisticManager::StatisticTypes;

class TutorialTest : public LiveOpsFixture {
 protected:
  void SetUp() override {
    LiveOpsFixture::SetUp();
    RunLinks::Reset();
    RunLinks::SetPanelOpener([this](const std::string& p) { panels.push_back(p); });
    AddAssets(R"([
      {"kind": "TutorialStep", "name": "TS_Fight", "Entries": [
        {"Text": "Hi!"},
        {"Text": "Tap them.", "CustomMethod": {"kind": "CTM_TapToAttack"}, "AutoContinueIfTaskCompleted": true,
         "ActiveBGButton": false},
        {"Text": "Claim.", "CustomMethod": {"kind": "CTM_HighlightClaimButton"}, "HighlightedButtonTriggersNextStep": true}]},
      {"kind": "TutorialStep", "name": "TS_Panel", "CanBeSkipped": false, "Entries": [
        {"Text": "Open it.", "TargetPanel": "Heroes",
         "CustomMethod": {"kind": "CTM_WaitForPanelChanged", "Type": "CLOSED", "PanelName": "Heroes"}},
        {"Text": "Refine.", "CustomMethod": {"kind": "CTM_RefineResource", "ResourceToRefine": "RT_Gold"}},
        {"Text": "Done.", "CustomMethod": {"kind": "CTM_Wiggle"}}]},
      {"kind": "TaskData", "name": "KILL", "Type": "KILLED", "GoalValue": 2, "TutorialStepPtr": "TS_Fight",
       "Rewards": [{"Type": "RT_Gold", "Amount": 5}]},
      {"kind": "TaskData", "name": "TAP", "Type": "TAPS", "GoalValue": 2, "TutorialStepPtr": "TS_Panel"},
      {"kind": "Prefab", "name": "P_Tasks", "components": [{"type": "TaskManager", "TasksCritical": ["KILL", "TAP"]}]},
      {"kind": "Prefab", "name": "P_Tutorial", "components": [{"type": "Tutorial"}]},
      {"kind": "Prefab", "name": "P_Tap", "components": [{"type": "TapManager"}]}
    ])");
  }
  void TearDown() override {
    RunLinks::Reset();
    LiveOpsFixture::TearDown();
  }
  void Build() {
    Ledger();
    tap = &Make<TapManager>("P_Tap");
    tutorial = &Make<Tutorial>("P_Tutorial");
    tasks = &Make<TaskManager>("P_Tasks");
    Step();
  }
  TapManager* tap = nullptr;
  Tutorial* tutorial = nullptr;
  TaskManager* tasks = nullptr;
  std::vector<std::string> panels;
};

TEST_F(TutorialTest, FirstTaskWalksItsStepFromGreetingToClaim) {
  Build();
  ASSERT_TRUE(tutorial->IsActive());
  EXPECT_EQ(tutorial->CurrentStep()->name, "TS_Fight");
  // Typed one character per frame; a tap first finishes the text, the next continues.
  EXPECT_LT(tutorial->VisibleText().size(), 3u);
  tutorial->BackgroundTapped();
  EXPECT_EQ(tutorial->VisibleText(), "Hi!");
  EXPECT_EQ(tutorial->EntryIndex(), 0);
  tutorial->BackgroundTapped();
  ASSERT_EQ(tutorial->EntryIndex(), 1);
  EXPECT_TRUE(tap->ForceEnable);
  // This entry waits for the task: taps on the background do not move it on.
  Step(20);
  tutorial->BackgroundTapped();
  EXPECT_EQ(tutorial->EntryIndex(), 1);
  StatisticManager::AddStatistic(Stats::KILLED, "all", 2);
  ASSERT_EQ(tutorial->EntryIndex(), 2);
  EXPECT_FALSE(tap->ForceEnable);
  EXPECT_EQ(tutorial->CurrentHighlight().kind, Tutorial::Highlight::Kinds::CLAIM_BUTTON);
  Step(20);
  tutorial->BackgroundTapped();
  EXPECT_EQ(tutorial->EntryIndex(), 2);
  // Claiming the task (however the button was pressed) ends the step; the next task's step follows.
  ASSERT_TRUE(tasks->AcceptCompletedTask());
  EXPECT_TRUE(Tutorial::StepDone(*Assets().Get<TutorialStep>("TS_Fight")));
  ASSERT_TRUE(tutorial->IsActive());
  EXPECT_EQ(tutorial->CurrentStep()->name, "TS_Panel");
  EXPECT_EQ(panels.back(), "Heroes");
}

TEST_F(TutorialTest, SkipEndsTheTutorialForGood) {
  Build();
  StatisticManager::AddStatistic(Stats::KILLED, "all", 2);
  tutorial->Skip();  // not before this step is over: TS_Fight can be skipped
  EXPECT_FALSE(tutorial->IsActive());
  EXPECT_TRUE(Tutorial::WasSkipped());
  // Skipped for good: the next task's step never starts, even after a restart.
  ASSERT_TRUE(tasks->AcceptCompletedTask());
  EXPECT_FALSE(tutorial->IsActive());
  EndSession();
  Build();
  EXPECT_FALSE(tutorial->IsActive());
}

TEST_F(TutorialTest, UnskippableStepWalksPanelAndFallbackEntries) {
  Prefs().SetInt("tutorialDone_TS_Fight", 1);
  Build();
  EXPECT_FALSE(tutorial->IsActive());  // already done in an earlier session
  StatisticManager::AddStatistic(Stats::KILLED, "all", 2);
  ASSERT_TRUE(tasks->AcceptCompletedTask());
  ASSERT_TRUE(tutorial->IsActive());
  EXPECT_FALSE(tutorial->Skip());
  tutorial->NotifyPanelChanged("[Panel] Heroes", true);  // opened, but it waits for closing
  EXPECT_EQ(tutorial->EntryIndex(), 0);
  LogCapture log;
  tutorial->NotifyPanelChanged("[Panel] Heroes", false);
  // No crafting station makes gold: warned and passed over.
  EXPECT_TRUE(log.Contains("Couldnt find processor, this probably breaks the tutorial!"));
  ASSERT_EQ(tutorial->EntryIndex(), 2);
  Step(10);
  tutorial->BackgroundTapped();
  EXPECT_FALSE(tutorial->IsActive());
  EXPECT_TRUE(Tutorial::StepDone(*Assets().Get<TutorialStep>("TS_Panel")));
  EXPECT_EQ(tutorial->StepsFinished(), 1);
}

}  // namespace
}  // namespace ev::test
