/*
 * Covers the research manager: buying and removing nodes, the stat records this creates, track
 * levels that follow experience, and what comes back after a restart. Tests buy through
 * ResearchSkill, which raises a node's level, updates its records in the player's stat list and
 * saves, then compare levels, totals and stored values. The fixture only loads content and leaves
 * building the managers to each test, because stored records and extra assets have to be in place
 * before the manager reads them. Restart drops nothing that was saved, so state before and after
 * it can be compared directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "core/helper.h"
#include "economy/economy_fixture.h"
#include "engine/log.h"
#include "research/research_assets.h"

namespace ev {
namespace {

using Stats = StatisticManager::StatisticTypes;

// SetUp stops short of building the managers. A test has to call MakeBoth, or MakeLedger and
// MakeResearch, before it touches the ledger or research.
class ResearchTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(test::kResearchAssets);
  }
  // (type, info, level, value) of every player record, order-independent.
  std::vector<std::tuple<std::string, std::string, int, float>> RecordSet() {
    std::vector<std::tuple<std::string, std::string, int, float>> out;
    for (const Stat& s : research->GetStats()) out.emplace_back(s.Type->name, s.Info, s.Level(), s.Value);
    // Records bought in one order may be listed in another after a restart. Sorting makes the
    // comparison about content and not about position.
    std::sort(out.begin(), out.end());
    return out;
  }
  // A record carries the id of the node it came from in Info, so this counts how many stats a node
  // contributes at the moment.
  int Records(const std::string& info) {
    return static_cast<int>(std::count_if(research->GetStats().begin(), research->GetStats().end(),
                                          [&](const Stat& s) { return s.Info == info; }));
  }
};

TEST_F(ResearchTest, ResearchingThreeTimesGivesOneRecordPerStatAtLevelThree) {
  MakeBoth();
  int changed = 0, researched = 0;
  // Adds 1 only when the event is about S_A, so a notification for another node would not be
  // counted.
  Subscription a(SkillManager::OnSkillChanged(), [&](SkillObject* n) { changed += n == Skill("S_A"); });
  Subscription b(SkillManager::OnResearchedSkill(), [&] { ++researched; });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(research->ResearchSkill("S_A"));
  EXPECT_EQ(Skill("S_A")->Level, 3);
  // S_A has two stats, and buying again raises the level of their records instead of adding new
  // ones. This count also keeps the loop below honest, since with no records it would check
  // nothing.
  EXPECT_EQ(Records("S_A"), 2);
  for (const Stat& s : research->GetStats())
    if (s.Info == "S_A") {
      EXPECT_EQ(s.Level(), 3);
    }
  // In the player's own list every record is flat: 0.1 x 3.
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Dmg")), 0.3f);
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Hp")), 6.0f);
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(researched, 3);
  EXPECT_EQ(research->SavedLevel("S_A"), 3);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::RESEARCHED, "S_A"), 3);
  // The statistic adds up what each purchase gave: 2 health three times makes 6.
  EXPECT_NEAR(StatisticManager::GetStatistic(Stats::STAT_GAIN, "ST_Hp"), 6, 1e-6);
  EXPECT_TRUE(Prefs().HasKey("save_skills_player"));  // buying requests a save

  research->RemoveSkill(Skill("S_A"));
  EXPECT_EQ(Skill("S_A")->Level, 0);
  EXPECT_EQ(Records("S_A"), 0);
  EXPECT_EQ(research->SavedLevel("S_A"), 0);
  EXPECT_TRUE(research->BoughtList().empty());
  EXPECT_EQ(research->GetStat(ST("ST_Hp")), 0.0f);
  // Three purchases and one removal make four change events, so listeners also hear about a node
  // that goes back to 0.
  EXPECT_EQ(changed, 4);
}

TEST_F(ResearchTest, BuyingAtTheMaximumOrAnUnknownIdChangesNothing) {
  MakeBoth();
  EXPECT_FALSE(research->ResearchSkill("NOPE"));
  // The cast selects the overload that takes a node. A null node is refused just like an unknown
  // id.
  EXPECT_FALSE(research->ResearchSkill(static_cast<SkillObject*>(nullptr)));
  // S_C asks for track level 5 and the track is at 0, yet this succeeds. ResearchSkill enforces
  // the maximum but not the unlock requirements, which are left to ResearchRules.
  ASSERT_TRUE(research->ResearchSkill("S_C"));
  ASSERT_TRUE(research->ResearchSkill("S_C"));
  const auto before = RecordSet();
  EXPECT_FALSE(research->ResearchSkill("S_C"));
  EXPECT_EQ(Skill("S_C")->Level, 2);
  EXPECT_EQ(RecordSet(), before);
  EXPECT_EQ(research->SavedLevel("S_C"), 2);
  research->RemoveSkill(Skill("M_A"));  // never bought: nothing happens
  EXPECT_EQ(RecordSet(), before);
}

TEST_F(ResearchTest, MaximaGrowWithTrackLevelAndPrestigeAtOnce) {
  MakeBoth();
  EXPECT_EQ(Skill("S_A")->ScaledMaxLevel, 10);
  // The new maximum is checked straight after the ledger change with no frame step, so the manager
  // has to react to the change itself.
  ledger->AddResource(R("RT_Pr_S"), 2);
  EXPECT_EQ(Skill("S_A")->ScaledMaxLevel, 20);  // MaxLevel 10 + 5 per prestige level
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(research->ResearchSkill("S_A")) << i;
  EXPECT_FALSE(research->ResearchSkill("S_A"));
  ledger->SetResource(R("RT_Lv_S"), 3);
  EXPECT_EQ(Skill("S_C")->ScaledMaxLevel, 5);  // 2 + 1 per stored track level
  EXPECT_EQ(Skill("M_A")->ScaledMaxLevel, 5);  // other tracks untouched
}

TEST_F(ResearchTest, TrackLevelFollowsExperienceAndKeepsTheHighest) {
  MakeBoth();
  SkillType* s = Track("SKT_Strength");
  ledger->AddResource(R("RT_EXP_S"), 74, true, false, false);
  EXPECT_EQ(s->Level(), 0);
  // 74 + 2 makes 76, just past the 75 that the first level needs, so the two steps together pin
  // down the boundary.
  ledger->AddResource(R("RT_EXP_S"), 2, true, false, false);  // past the first 75
  EXPECT_EQ(s->Level(), 1);
  ledger->AddResource(R("RT_EXP_S"), 5000, true, false, false);
  const int level = Helper::GetLevel(5076);
  EXPECT_EQ(s->Level(), level);
  EXPECT_EQ(Amount("RT_Hi_S"), level);
  // The statistic equals the current level. Adding up the rises would count the first level twice
  // if each recalculation added the full level.
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Lv_S"), level);  // statistic replaced
  // Falling experience takes the level down with it, while the highest level only ever moves up
  // and keeps the earlier value.
  ledger->SetResource(R("RT_EXP_S"), 0, true, true);
  EXPECT_EQ(s->Level(), 0);
  EXPECT_EQ(Amount("RT_Hi_S"), level);
  // Mining has no highest-level resource; its level still follows.
  ledger->AddResource(R("RT_EXP_M"), 100, true, false, false);
  EXPECT_EQ(Track("SKT_Mining")->Level(), 1);
}

TEST_F(ResearchTest, AfterARestartThePlayerStatSetIsTheSame) {
  MakeBoth();
  research->ResearchSkill("S_C");
  for (int i = 0; i < 4; ++i) research->ResearchSkill("S_A");
  research->ResearchSkill("M_A");
  research->ResearchSkill("R_1");
  // The purchases run against the content order and include R_1, which belongs to no track. The
  // comparison therefore covers nodes that a walk over the tracks alone would miss.
  const auto before = RecordSet();
  const float dmg = research->GetStat(ST("ST_Dmg"));
  Restart();
  EXPECT_EQ(RecordSet(), before);
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Dmg")), dmg);
  EXPECT_EQ(Skill("S_A")->Level, 4);
  EXPECT_EQ(Skill("S_B")->Level, 0);
  EXPECT_EQ(Skill("R_1")->Level, 1);
}

TEST_F(ResearchTest, TotalsAfterARestartMatchToTheLastBitWhateverTheBuyingOrder) {
  // Bought against the content order, with values whose float sum depends on the order.
  AddAssets(R"([{"kind": "SkillObject", "name": "X_1", "Stats": [{"Type": "ST_Dmg", "Value": 0.04}]},
                {"kind": "SkillObject", "name": "X_2", "Stats": [{"Type": "ST_Dmg", "Value": 0.25}]},
                {"kind": "SkillObject", "name": "X_3", "Stats": [{"Type": "ST_Dmg", "Value": 0.2}]}])");
  MakeBoth();
  research->ResearchSkill("X_3");
  research->ResearchSkill("X_2");
  research->ResearchSkill("X_1");
  // Float addition depends on order, so the total has to be summed in the same sequence before and
  // after loading. Summing live records in buying order and loaded ones in content order could
  // differ in the last bit.
  const float before = research->GetStat(ST("ST_Dmg"));
  Restart();
  EXPECT_EQ(research->GetStat(ST("ST_Dmg")), before);  // exact, not near
}

TEST_F(ResearchTest, StoredEntriesThatDoNotFitAreKeptClampedOrIgnored) {
  // The record must exist before MakeBoth, as the manager reads it while being built. Its four
  // entries are one above the maximum, one for a node that is not in the content, one without an
  // id and one that is valid.
  StoreRecord("skills_player", R"({"Wrapper": [
      {"ID": "S_A", "State": "UNLOCKED", "Level": 14},
      {"ID": "RETIRED_NODE", "State": "UNLOCKED", "Level": 3},
      {"Level": 2},
      {"ID": "M_A", "State": "UNLOCKED", "Level": 2}]})");
  LogCapture log;
  MakeBoth();
  EXPECT_EQ(Skill("S_A")->Level, 10);  // clamped to the maximum
  for (const Stat& s : research->GetStats())
    if (s.Info == "S_A") {
      EXPECT_EQ(s.Level(), 10);
    }
  EXPECT_EQ(Skill("M_A")->Level, 2);
  EXPECT_EQ(research->SavedLevel("RETIRED_NODE"), 3);  // stays, ignored
  // The index counts from 0, so it names the third entry. The bad entry costs only itself: the
  // valid one after it still loads, and the unusable record is kept under a separate corrupt key.
  EXPECT_TRUE(log.Contains("Stored record skills_player: field Wrapper[2].ID is missing"));
  EXPECT_TRUE(Prefs().HasKey("save_skills_player_corrupt"));
  SaveManager::RequestSave();
  auto record = SaveManager::LoadJson("skills_player");
  ASSERT_TRUE(record);
  // Four entries minus the one without an id leaves three. Saving has to write back ids the
  // content does not know, or their levels would be lost for good.
  EXPECT_EQ((*record)["Wrapper"].size(), 3u) << "every entry with an id stays, the retired one too";
  // Once the track's prestige allows it, the stored level comes back whole.
  ledger->SetResource(R("RT_Pr_S"), 1);
  Restart();
  // Prestige 1 lifts the maximum to 15, so 14 fits now. This works only because the earlier save
  // kept the stored 14 and did not overwrite it with the clamped 10.
  EXPECT_EQ(Skill("S_A")->Level, 14);
}

TEST_F(ResearchTest, ADuplicateNodeIdIsReportedAndTheFirstIsUsed) {
  // The capture is opened before the managers are built, since that is when the duplicate is found
  // and reported.
  LogCapture log;
  AddAssets(R"({"kind": "SkillObject", "name": "S_A_Copy", "ID": "S_A", "Type": "SKT_Strength",
               "Stats": [{"Type": "ST_Hp", "Value": 100}]})");
  MakeBoth();
  EXPECT_TRUE(log.Contains("Duplicate research node id S_A"));
  EXPECT_EQ(research->FindSkill("S_A"), Skill("S_A"));
  // The second node is left out of the working list entirely, so it can neither be bought nor
  // receive the level stored under the shared id.
  EXPECT_EQ(std::count(research->AllSkillObjects().begin(), research->AllSkillObjects().end(), Skill("S_A_Copy")), 0);
  research->ResearchSkill("S_A");
  Restart();
  EXPECT_EQ(Skill("S_A")->Level, 1);
  EXPECT_EQ(Skill("S_A_Copy")->Level, 0);
  // One level of the first node gives 2 health. A total of 100 or 102 would mean that the copy's
  // stats had been used.
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Hp")), 2.0f);
}

TEST_F(ResearchTest, PlayerTotalIncludesTemporaryBuffsAndAnExtraList) {
  MakeBoth();
  StatList buffs(1);
  buffs[0].Type = ST("ST_Speed");
  buffs[0].ValueType = Stat::ValueTypes::PERCENTAGE;
  buffs[0].Value = 1;  // doubles
  // The callback refers to a local list and the source is set for the whole class, so it has to be
  // cleared again before this test returns.
  SkillManager::SetTemporaryBuffSource([&] { return &buffs; });
  // The starter record gives 1 speed and the buff adds 100%, so the total is 1 x (1 + 1) = 2. A
  // percentage in the buff list scales the total, unlike the player's own records, which are added
  // flat.
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Speed")), 2.0f);
  StatList extra(1);
  extra[0].Type = ST("ST_Speed");
  extra[0].ValueType = Stat::ValueTypes::PERC_MULTI;
  extra[0].Value = 3;
  // The extra list counts for this call only. Its multiplier applies after the percentage: 2 x 3 =
  // 6.
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Speed"), &extra), 6.0f);
  SkillManager::SetTemporaryBuffSource(nullptr);
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Speed")), 1.0f);
  // The ledger reads the same totals through the player stat source.
  EXPECT_FLOAT_EQ(PlayerStatSource::Get(ST("ST_Speed")), 1.0f);
  research->ResearchSkill("S_A");
  EXPECT_EQ(research->GetStats(ST("ST_Hp")).size(), 1u);
  EXPECT_EQ(research->GetStats(ST("ST_Speed")).size(), 1u);  // the starter record
}

TEST_F(ResearchTest, TrackOrderAndExperienceTypes) {
  MakeBoth();
  EXPECT_EQ(research->PreviousSkillObject(Skill("S_A")), nullptr);
  EXPECT_EQ(research->PreviousSkillObject(Skill("S_C")), Skill("S_B"));
  EXPECT_EQ(research->NextSkillObject(Skill("S_B")), Skill("S_C"));
  EXPECT_EQ(research->NextSkillObject(Skill("S_C")), nullptr);
  EXPECT_EQ(research->PreviousSkillObject(Skill("M_A")), nullptr);  // other tracks do not count
  // R_1 stands right before R_2 in the content and also has no track. Sharing the lack of a track
  // does not make them neighbours.
  EXPECT_EQ(research->PreviousSkillObject(Skill("R_2")), nullptr);  // no track: no neighbours
  EXPECT_TRUE(research->IsEXPType(R("RT_EXP_C")));
  EXPECT_FALSE(research->IsEXPType(R("RT_Lv_C")));
  EXPECT_FALSE(research->IsEXPType(nullptr));
}

TEST_F(ResearchTest, ReadingResearchBeforeTheFirstFrameBuildsItFirst) {
  // The entry has no State field, yet its level is used all the same.
  StoreRecord("skills_player", R"({"Wrapper": [{"ID": "S_A", "Level": 2}]})");
  MakeLedger();
  MakeResearch();  // no frame yet
  // Two stored levels at 2 health each give 4. The first read has to load the research on demand,
  // as no frame has run to do it.
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Hp")), 4.0f);
  // Buying before the first frame builds on the loaded level, taking it from 2 to 3. The checks
  // after the step show that neither this purchase nor the records are lost or doubled.
  ASSERT_TRUE(research->ResearchSkill("S_A"));
  Step();  // Start must not rebuild on top of it
  EXPECT_EQ(Skill("S_A")->Level, 3);
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Hp")), 6.0f);
}

}  // namespace
}  // namespace ev
