/*
 * Checks how timed buffs start, merge, run down, end and come back after a restart. A test makes
 * the boost objects, activates buffs by asset name, and then reads both the list of active entries
 * and the player stat they change. Stepping frames moves the countdown, while RestartBoost stores
 * the state and rebuilds it, if wanted after some time away.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "production/boost_fixture.h"

namespace ev::test {
namespace {

class TempBuffTest : public BoostFixture {};

TEST_F(TempBuffTest, EqualBuffsMergeIntoOneEntryByIdOrByBonus) {
  MakeBoost();
  int events = 0;
  Subscription watch(TempBuffManager::OnTempBuffUpdated(), [&](const TempBuffData*) { ++events; });
  struct Case {
    const char* first;
    const char* second;
    float expected;
  } cases[] = {{"B_Shop", "B_Shop", 1200}, {"B_Shop", "B_ShopTwin", 900}};
  // Merging adds the second buff's own time to the first entry: 600 + 600 for the same buff, 600 +
  // 300 for the twin, whose ID differs but whose bonus is equal. The entry keeps the first buff.
  for (const Case& c : cases) {
    buffs->ActivateBuff(Buff(c.first));
    buffs->ActivateBuff(Buff(c.second), 5);  // a given time is ignored when merging
    ASSERT_EQ(buffs->ActiveBuffs().size(), 1u) << c.second;
    EXPECT_EQ(buffs->ActiveBuffs()[0].TempBuff, Buff(c.first));
    EXPECT_FLOAT_EQ(buffs->ActiveBuffs()[0].TimeLeft, c.expected) << c.second;
    EXPECT_FLOAT_EQ(PlayerStat("ST_Dmg"), 6.0f);  // 4 + one bonus of 2, not two
    buffs->CancelBuff(Buff(c.first)->ID);
    EXPECT_TRUE(buffs->ActiveBuffs().empty());
  }
  // Two cases with three events each: the activation, the merge and the cancel.
  EXPECT_EQ(events, 6);
  buffs->CancelBuff("shop");  // not active: nothing happens
  buffs->ActivateBuff(nullptr);
  EXPECT_EQ(events, 6);
}

TEST_F(TempBuffTest, ABuffWithOneSecondLeftEndsAtTheNextTickAndStopsCounting) {
  MakeBoost();
  buffs->ActivateBuff(Buff("B_Gen1"), 1.0f);
  buffs->ActivateBuff(Buff("B_Shop"), 3.0f);
  EXPECT_FLOAT_EQ(PlayerStat("ST_Dmg"), 9.0f);  // (4 + 2) x 1.5
  // 59 frames make 0.98 s, just short of a tick. The two that follow pass the full second, and
  // that one tick takes the first buff from 1 to 0 and the second from 3 to 2.
  Step(59, 1.0 / 60);
  EXPECT_EQ(buffs->ActiveBuffs().size(), 2u);
  Step(2, 1.0 / 60);  // a second of real time has passed
  ASSERT_EQ(buffs->ActiveBuffs().size(), 1u);
  EXPECT_EQ(buffs->ActiveBuffs()[0].TempBuff->ID, "shop");
  EXPECT_FLOAT_EQ(buffs->ActiveBuffs()[0].TimeLeft, 2.0f);
  EXPECT_FLOAT_EQ(PlayerStat("ST_Dmg"), 6.0f);
  EXPECT_EQ(buffs->GetStats(ST("ST_Dmg")).size(), 1u);
  EXPECT_TRUE(buffs->GetStats(ST("ST_Speed")).empty());
}

TEST_F(TempBuffTest, BuffsCountOnlyWhileTheAppRuns) {
  MakeBoost();
  buffs->ActivateBuff(Buff("B_Gen1"));
  Step(10, 1.0);
  RestartBoost(7200);  // two hours closed
  ASSERT_NE(buffs->FindActive("gen1"), nullptr);
  // The 10 s played are taken from the buff's 3600; the 7200 s away cost nothing.
  EXPECT_FLOAT_EQ(buffs->FindActive("gen1")->TimeLeft, 3590.0f);
}

TEST_F(TempBuffTest, AfterARestartOnlyGeneratorBuffsComeBack) {
  MakeBoost();
  buffs->ActivateBuff(Buff("B_Gen2"), 100.0f);
  buffs->ActivateBuff(Buff("B_Shop"));
  int skillEvents = 0;
  // Subscribed after both activations, so only events raised by the restart are counted.
  Subscription watch(SkillManager::OnSkillChanged(), [&](SkillObject*) { ++skillEvents; });
  RestartBoost();
  ASSERT_EQ(buffs->ActiveBuffs().size(), 1u);
  EXPECT_EQ(buffs->ActiveBuffs()[0].TempBuff->ID, "gen2");
  EXPECT_FLOAT_EQ(buffs->ActiveBuffs()[0].TimeLeft, 100.0f);
  EXPECT_FLOAT_EQ(PlayerStat("ST_Speed"), 1.5f);
  EXPECT_EQ(skillEvents, 1);  // once for the whole restored list
}

TEST_F(TempBuffTest, BrokenStoredEntriesAreSkippedWithAWarning) {
  // Four entries: a time that is text, a missing ID, an ID no buff has, and a good one. A bad
  // entry costs only itself, so the last is still restored.
  StoreRecord("tempBuffs", R"({"BuffList": [{"ID": "gen1", "TimeLeft": "soon"}, {"TimeLeft": 5},
                                             {"ID": "unknown", "TimeLeft": 5}, {"ID": "gen3", "TimeLeft": 42}]})");
  // The capture has to be in place before MakeBoost, which reads the stored record and raises the
  // warnings.
  LogCapture log;
  MakeBoost();
  ASSERT_EQ(buffs->ActiveBuffs().size(), 1u);
  EXPECT_EQ(buffs->ActiveBuffs()[0].TempBuff->ID, "gen3");
  EXPECT_TRUE(log.Contains("Stored record tempBuffs: field BuffList[0] (gen1).TimeLeft is a text, not a number"));
  EXPECT_TRUE(log.Contains("Stored record tempBuffs: field BuffList[1].ID is missing"));
  EXPECT_TRUE(Prefs().HasKey("save_tempBuffs_corrupt")) << "the broken entries are kept aside";
}

TEST_F(TempBuffTest, ABuffNamingNoKnownStatIsNeverActivated) {
  LogCapture log;
  AddAssets(R"([{"kind": "TempBuffData", "name": "B_Bad", "ID": "bad", "DurationInSeconds": 60,
                 "BonusStat": {"Type": "ST_Nowhere", "Value": 1}}])");
  // The warning is raised while the asset loads, before there is a manager to activate it.
  EXPECT_TRUE(log.Contains("has no known bonus stat"));
  MakeBoost();
  buffs->ActivateBuff(Buff("B_Bad"));
  EXPECT_TRUE(buffs->ActiveBuffs().empty());
}

}  // namespace
}  // namespace ev::test
