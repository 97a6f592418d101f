/*
 * Checks that the game speed stat drives Time::timeScale and that play time is counted in scaled
 * seconds. Research raises the stat, the speed manager reacts to the change, and the time trackers
 * add up the faster time and store it in the preferences. The tests build the ledger, then
 * research, then the speed manager, and step once so the scene starts before they read the scale.
 */
#include <gtest/gtest.h>

#include "economy/game_speed_manager.h"
#include "core/game_time_tracker.h"
#include "economy/economy_fixture.h"
#include "engine/log.h"
#include "engine/time.h"

namespace ev {
namespace {

// SkillManager starts the speed stat at 1 and each level of N_Faster adds 0.5, so two levels give
// 2. NoStarter leaves the stat at 0.
constexpr const char* kAssets = R"([
  {"kind": "StatType", "name": "ST_GameSpeed"},
  {"kind": "StatType", "name": "ST_Unused"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager"},
  {"kind": "SkillManagerSettings", "name": "SkillManager",
   "StarterStats": [{"Type": "ST_GameSpeed", "ValueType": "FIXED", "Value": 1}]},
  {"kind": "SkillManagerSettings", "name": "NoStarter"},
  {"kind": "SkillObject", "name": "N_Faster", "MaxLevel": 3, "Stats": [{"Type": "ST_GameSpeed", "Value": 0.5}]},
  {"kind": "GameSpeedSettings", "name": "GameSpeedManager", "ST_GameSpeed": "ST_GameSpeed"}
])";

class GameSpeedTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kAssets);
  }
  GameSpeedManager* MakeSpeed() {
    return CreateNode("GameSpeed")->AddComponent<GameSpeedManager>(Assets().Get<GameSpeedSettings>("GameSpeedManager"));
  }
};

// The scale goes from 1 to 1.5 with one level and back to 1 when the skill is removed, without a
// step in between.
TEST_F(GameSpeedTest, TimeScaleFollowsTheStatAtOnce) {
  MakeLedger();
  MakeResearch();
  GameSpeedManager* speed = MakeSpeed();
  EXPECT_EQ(speed->defaultGameSpeed, 5);  // until the scene starts
  Step();
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
  EXPECT_FLOAT_EQ(speed->defaultGameSpeed, 1.0f);
  ASSERT_TRUE(research->ResearchSkill("N_Faster"));
  EXPECT_FLOAT_EQ(Time::timeScale, 1.5f);  // no frame needed
  research->RemoveSkill(Skill("N_Faster"));
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
  // While inactive it stops listening.
  speed->GetNode().SetActive(false);
  // This level still counts in the stat although the scale stays at 1. After reactivation the next
  // level makes 1 + 2 × 0.5 = 2.
  research->ResearchSkill("N_Faster");
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
  speed->GetNode().SetActive(true);
  research->ResearchSkill("N_Faster");
  EXPECT_FLOAT_EQ(Time::timeScale, 2.0f);
}

TEST_F(GameSpeedTest, GameTimeRunsFasterByTheFactor) {
  MakeLedger();
  MakeResearch();
  MakeSpeed();
  Step();
  research->ResearchSkill("N_Faster");
  research->ResearchSkill("N_Faster");  // 2x
  // Time has already advanced in the first step, so only the difference is compared.
  const double before = Time::time;
  Step(60);  // one real second
  EXPECT_NEAR(Time::time - before, 2.0, 1e-6);
}

// A stat of 0 would freeze the game if it were used as the scale, so the manager runs at 1 and
// logs it. The capture must precede the step, where the stat is first read.
TEST_F(GameSpeedTest, AZeroStatDoesNotStopTheGame) {
  MakeLedger();
  MakeResearch("NoStarter");
  MakeSpeed();
  LogCapture log;
  Step();
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
  EXPECT_TRUE(log.Contains("Game speed stat reads"));
}

TEST_F(GameSpeedTest, PlayTimeCountsGameSecondsAndStoresThem) {
  MakeLedger();
  MakeResearch();
  MakeSpeed();
  Node* n = CreateNode("Clock");
  // The flag selects the session clock; without it the tracker keeps the total that survives
  // sessions.
  auto* install = n->AddComponent<GameTimeTracker>(false);
  auto* session = n->AddComponent<GameTimeTracker>(true);
  EXPECT_EQ(session->LabelText, "Session Time: 00m 00s");
  Step();
  research->ResearchSkill("N_Faster");
  research->ResearchSkill("N_Faster");  // game speed 2
  Step(60 * 3);                          // three real seconds: six game seconds
  EXPECT_EQ(install->playTime, 6);
  EXPECT_EQ(Prefs().GetFloat("playTime"), 6);
  EXPECT_EQ(Prefs().GetFloat("currentSessionTime"), 6);
  EXPECT_EQ(install->LabelText, "Play Time: 00m 06s");

  // Quitting resets the stored session time but leaves the total, which the new trackers then read
  // back.
  GetScene().SendApplicationQuit();
  EXPECT_EQ(Prefs().GetFloat("currentSessionTime"), 0);
  EXPECT_EQ(Prefs().GetFloat("playTime"), 6);
  DestroyScene();
  Node* again = CreateNode("Clock");
  auto* install2 = again->AddComponent<GameTimeTracker>(false);
  auto* session2 = again->AddComponent<GameTimeTracker>(true);
  EXPECT_EQ(install2->playTime, 6);  // install time continues
  EXPECT_EQ(session2->playTime, 0);  // a new session starts at 0
  EXPECT_EQ(session2->LabelText, "Session Time: 00m 00s");
}

}  // namespace
}  // namespace ev
