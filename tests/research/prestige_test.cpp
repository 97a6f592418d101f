/*
 * Exercises prestige from end to end: when a track may prestige, what a confirmed prestige resets,
 * keeps and grants, and what the menu shows beforehand. The fixture loads the shared research
 * content, builds the ledger and the research manager, then keeps the Strength track and its
 * reward list at hand. Most tests write track levels and currencies straight into the ledger, call
 * Prestige::ConfirmPrestige and read the results back from ledger, nodes and statistics. A
 * recording object takes the place of the zone and wave reset, so a test can check both which
 * calls were made and that none were.
 */
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "engine/log.h"
#include "research/prestige.h"
#include "research/progress_reset.h"
#include "research/research_assets.h"

namespace ev {
namespace {

using Stats = StatisticManager::StatisticTypes;

// Stands in for the zones and wave counters.
class RecordingReset : public IProgressReset {
 public:
  // Registers itself on construction, so as a fixture member it is already in place when SetUp
  // runs.
  RecordingReset() { ProgressReset::Set(this); }
  // Clears the global slot only while it still points here. Without this a later test could call
  // into a destroyed object, and without the comparison a reset registered by someone else would
  // be wiped out.
  ~RecordingReset() override {
    if (ProgressReset::Current() == this) ProgressReset::Set(nullptr);
  }
  // Calls are kept as text in the order they arrive, so one comparison checks the order as well as
  // the arguments.
  std::vector<std::string> calls;
  void LoadArea(int index) override { calls.push_back("LoadArea(" + std::to_string(index) + ")"); }
  void SetWave(int wave, int round) override {
    calls.push_back("SetWave(" + std::to_string(wave) + ", " + std::to_string(round) + ")");
  }
};

// The content has to be added before MakeBoth, because the managers are built from it, and the two
// lookups at the end need the loaded assets. Tests that want a different starting state change the
// ledger after this setup.
class PrestigeTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(test::kResearchAssets);
    MakeBoth();
    strength = Track("SKT_Strength");
    rewards = Assets().Get<PrestigeTrack>("PT_S");
  }
  // Stored track level (0-based) and experience as if earned.
  void ReachLevel(const std::string& track, int storedLevel) {
    // Experience is written first because a change of experience makes the track level follow. In
    // the other order the zero experience could pull the level just set back down to 0.
    SkillType* t = Track(track);
    ledger->SetResource(t->RT_EXP, 0);
    ledger->SetResource(t->RT_Level, storedLevel);
  }
  SkillType* strength = nullptr;
  const PrestigeTrack* rewards = nullptr;
  RecordingReset reset;
};

// The shown level needed is 20 at prestige 0 and rises by 10 with each prestige: 30 at prestige 1,
// 110 at prestige 9. Stored levels are one lower than shown ones, so 18 fails and 19 passes. From
// prestige 10 on no level is enough, which 100000 proves.
TEST_F(PrestigeTest, ThresholdsAndLabel) {
  EXPECT_EQ(Prestige::ButtonLabel(*strength), "Prestige\nAt lvl 20");
  ReachLevel("SKT_Strength", 18);
  EXPECT_FALSE(Prestige::CanPrestige(*strength));
  ReachLevel("SKT_Strength", 19);  // shown as 20
  EXPECT_TRUE(Prestige::CanPrestige(*strength));
  ledger->SetResource(R("RT_Pr_S"), 1);
  EXPECT_EQ(Prestige::NextPrestigeLevel(*strength), 30);
  EXPECT_FALSE(Prestige::CanPrestige(*strength));
  ledger->SetResource(R("RT_Pr_S"), 9);
  ReachLevel("SKT_Strength", 109);
  EXPECT_TRUE(Prestige::CanPrestige(*strength));
  EXPECT_EQ(Prestige::ButtonLabel(*strength), "Prestige\nAt lvl 110");
  ledger->SetResource(R("RT_Pr_S"), 10);
  ReachLevel("SKT_Strength", 100000);
  EXPECT_FALSE(Prestige::CanPrestige(*strength));  // capped at ten
  EXPECT_FALSE(Prestige::ConfirmPrestige(*strength, rewards));
  EXPECT_EQ(Amount("RT_Pr_S"), 10);
}

TEST_F(PrestigeTest, StrengthSendsTheRunBackAndGrantsTheReward) {
  for (int i = 0; i < 3; ++i) research->ResearchSkill("S_A");
  research->ResearchSkill("M_A");
  research->ResearchSkill("C_A");
  ledger->SetResource(R("RT_Gold"), 500);
  ledger->SetResource(R("RT_Gems"), 40);
  ledger->SetResource(R("RT_WaveHPP"), 12);
  // Earning experience moves the track level and the highest level along with it. The line after
  // this then sets the stored level to exactly 19, the first value that allows a prestige.
  ledger->AddResource(R("RT_EXP_S"), 9000, true, false, false);
  ledger->SetResource(R("RT_Lv_S"), 19);
  SkillType* prestiged = nullptr;
  // The callback keeps the track it was given, so the test can check that the event names the
  // right one and not merely that it fired.
  Subscription sub(SkillManager::OnPrestiged(), [&](SkillType* t) { prestiged = t; });

  ASSERT_TRUE(Prestige::ConfirmPrestige(*strength, rewards));
  EXPECT_EQ(Amount("RT_Lv_S"), 0);
  EXPECT_EQ(Amount("RT_EXP_S"), 0);
  EXPECT_EQ(Amount("RT_Pr_S"), 1);
  // The earned statistic mirrors the track level instead of adding up gains, so it has to return
  // to 0 together with the level.
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Lv_S"), 0);
  EXPECT_EQ(Amount("RT_Gold"), 0);
  EXPECT_EQ(Amount("RT_WaveHPP"), 0);
  EXPECT_EQ(Amount("RT_Gems"), 40);  // hard currency is left alone
  // The zone is loaded before the wave is set, and each is called exactly once. An extra call or a
  // swapped order fails here.
  EXPECT_EQ(reset.calls, (std::vector<std::string>{"LoadArea(0)", "SetWave(1, -1)"}));
  EXPECT_EQ(prestiged, strength);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::PRESTIGED, "SKT_Strength"), 1);
  // Only the prestiged track loses its nodes: three levels of S_A go, while the Mining and
  // Crafting nodes stay. R_1 comes from reward entry 0, chosen by the prestige level held before
  // the increase.
  EXPECT_EQ(Skill("S_A")->Level, 0);
  EXPECT_EQ(Skill("M_A")->Level, 1);
  EXPECT_EQ(Skill("C_A")->Level, 1);
  EXPECT_EQ(Skill("R_1")->Level, 1);
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Dmg")), 1 + 0.25f);  // C_A flat 1 plus the reward
  EXPECT_EQ(Skill("S_A")->ScaledMaxLevel, 15);                  // the new prestige level raised it

  // The next one replaces the first reward.
  ReachLevel("SKT_Strength", 29);
  // Prestige level 1 selects reward entry 1, which grants R_2 and lists R_1 for removal. Were R_1
  // kept, the damage total would be 1 + 0.25 + 0.5 and not 1.5.
  ASSERT_TRUE(Prestige::ConfirmPrestige(*strength, rewards));
  EXPECT_EQ(Skill("R_1")->Level, 0);
  EXPECT_EQ(Skill("R_2")->Level, 1);
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_Dmg")), 1 + 0.5f);
  // The expected value still comes from the 9000 experience earned at the start, although the
  // track has been set back to 0 twice since then.
  EXPECT_EQ(Amount("RT_Hi_S"), Helper::GetLevel(9000));  // the highest level is not reset
}

// Crafting loses its level and experience and gains a prestige level, but its bought nodes, the
// gold and the wave stay. The prestige event is not raised for it either, so listeners cannot
// count on hearing about every track.
TEST_F(PrestigeTest, CraftingKeepsItsNodesAndTouchesNothingElse) {
  research->ResearchSkill("C_A");
  research->ResearchSkill("C_A");
  ledger->SetResource(R("RT_Gold"), 500);
  ledger->SetResource(R("RT_EXP_C"), 9000);
  ReachLevel("SKT_Crafting", 19);
  bool prestiged = false;
  Subscription sub(SkillManager::OnPrestiged(), [&](SkillType*) { prestiged = true; });
  ASSERT_TRUE(Prestige::ConfirmPrestige(*Track("SKT_Crafting"), Prestige::FindRewards(Track("SKT_Crafting"))));
  EXPECT_EQ(Skill("C_A")->Level, 2);
  EXPECT_EQ(research->SavedLevel("C_A"), 2);
  EXPECT_EQ(Amount("RT_Lv_C"), 0);
  EXPECT_EQ(Amount("RT_EXP_C"), 0);
  EXPECT_EQ(Amount("RT_Pr_C"), 1);
  EXPECT_EQ(Amount("RT_Gold"), 500);
  EXPECT_TRUE(reset.calls.empty());
  EXPECT_FALSE(prestiged);
}

TEST_F(PrestigeTest, ACraftingPrestigeNeverTakesPaidLevelsAway) {
  ReachLevel("SKT_Crafting", 19);  // shown as 20: the node may grow to 21
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(research->ResearchSkill("C_G"));
  ASSERT_TRUE(Prestige::ConfirmPrestige(*Track("SKT_Crafting"), Prestige::FindRewards(Track("SKT_Crafting"))));
  EXPECT_EQ(Skill("C_G")->Level, 4);
  EXPECT_GE(Skill("C_G")->ScaledMaxLevel, 4) << "the maximum never drops below the level held";
  EXPECT_FALSE(research->ResearchSkill("C_G")) << "but it grows again only with the track";
  Restart();
  EXPECT_EQ(Skill("C_G")->Level, 4);
  EXPECT_EQ(research->SavedLevel("C_G"), 4);
}

TEST_F(PrestigeTest, EveryPrestigeIsSavedAtOnce) {
  for (int i = 0; i < 3; ++i) research->ResearchSkill("S_A");  // each buy saves
  ledger->SetResource(R("RT_Lv_S"), 19);
  ASSERT_TRUE(Prestige::ConfirmPrestige(*strength, rewards));
  // What a crash right now would leave: the prestige, not the research it removed.
  const std::string stored = Helper::EncryptDecrypt(Prefs().GetString("save_skills_player"));
  EXPECT_EQ(stored.find("\"S_A\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"R_1\""), std::string::npos) << stored;
}

TEST_F(PrestigeTest, MiningDropsItsResearchButNotTheRun) {
  research->ResearchSkill("M_A");
  research->ResearchSkill("S_A");
  ledger->SetResource(R("RT_Gold"), 500);
  ledger->SetResource(R("RT_WaveHPP"), 9);
  ReachLevel("SKT_Mining", 25);
  // A null reward list is valid input: the prestige goes ahead and simply grants nothing. The
  // stored level 25 also shows that the threshold of 19 is a minimum and not an exact match.
  ASSERT_TRUE(Prestige::ConfirmPrestige(*Track("SKT_Mining"), nullptr));  // no rewards authored
  EXPECT_EQ(Skill("M_A")->Level, 0);
  EXPECT_EQ(Skill("S_A")->Level, 1);
  EXPECT_EQ(Amount("RT_Gold"), 500);
  EXPECT_EQ(Amount("RT_WaveHPP"), 9);
  EXPECT_EQ(Amount("RT_Pr_M"), 1);
  // Only Strength sends the run back in these tests; for Mining the wave record and the gold stay
  // and neither reset call is made.
  EXPECT_TRUE(reset.calls.empty());
}

// Stored level 10 is shown as 11, short of 20. The refusal has to come before the first side
// effect, so research, currency, level and zone are each checked for being untouched.
TEST_F(PrestigeTest, ANotYetPossiblePrestigeChangesNothing) {
  research->ResearchSkill("S_A");
  ReachLevel("SKT_Strength", 10);
  ledger->SetResource(R("RT_Gold"), 500);
  EXPECT_FALSE(Prestige::ConfirmPrestige(*strength, rewards));
  EXPECT_EQ(Skill("S_A")->Level, 1);
  EXPECT_EQ(Amount("RT_Gold"), 500);
  EXPECT_EQ(Amount("RT_Lv_S"), 10);
  EXPECT_TRUE(reset.calls.empty());
}

TEST_F(PrestigeTest, WithoutARegisteredResetTheRestStillHappens) {
  // Takes out the recorder that the fixture registered. A missing reset is logged and skipped, and
  // the currency reset and the prestige level still go through.
  ProgressReset::Set(nullptr);
  ReachLevel("SKT_Strength", 19);
  ledger->SetResource(R("RT_Gold"), 500);
  LogCapture log;
  ASSERT_TRUE(Prestige::ConfirmPrestige(*strength, rewards));
  EXPECT_TRUE(log.Contains("no zone and wave reset is registered"));
  EXPECT_EQ(Amount("RT_Gold"), 0);
  EXPECT_EQ(Amount("RT_Pr_S"), 1);
}

TEST_F(PrestigeTest, PastTheAuthoredRewardsAPrestigeGrantsNothing) {
  ledger->SetResource(R("RT_Pr_S"), 3);  // PrestigeInfos has three entries: 0, 1, 2
  ReachLevel("SKT_Strength", 49);
  // No Strength node has been bought, so the prestige has no records to remove. An unchanged count
  // therefore really means that no reward was added, and not that a gain and a loss cancelled out.
  const auto before = research->GetStats().size();
  ASSERT_TRUE(Prestige::ConfirmPrestige(*strength, rewards));
  EXPECT_EQ(research->GetStats().size(), before);
  // The menu is built for prestige level 4 by now, also past the last entry. It still returns its
  // lines, only with each gain hidden.
  const PrestigeMenu menu = Prestige::BuildMenu(*strength, rewards, 3, 2);
  for (const PrestigeLine& l : menu.gains) EXPECT_FALSE(l.visible);
}

TEST_F(PrestigeTest, MenuLinesShowGainsAgainstReplacedRewardsAndUnlocks) {
  ReachLevel("SKT_Strength", 19);
  // The two numbers are how many gain and unlock lines the menu has room for. Lines without
  // content are still returned but marked invisible: R_1 has two stats, so the third gain line is
  // hidden.
  PrestigeMenu m = Prestige::BuildMenu(*strength, rewards, 3, 3);
  EXPECT_TRUE(m.confirmEnabled);
  ASSERT_EQ(m.gains.size(), 3u);
  EXPECT_TRUE(m.gains[0].visible);
  EXPECT_EQ(m.gains[0].text, "+25%  Damage");
  EXPECT_EQ(m.gains[0].icon, "icon_dmg");
  EXPECT_EQ(m.gains[1].text, "+0.5 Speed");
  EXPECT_FALSE(m.gains[2].visible);
  EXPECT_EQ(m.unlocks[0].text, "Unlocks S_C");
  EXPECT_EQ(m.unlocks[0].icon, "icon_c");
  EXPECT_EQ(m.unlocks[1].text, "+5 levels for S_A");
  EXPECT_FALSE(m.unlocks[2].visible);
  // Fewer lines than gains: the first ones only.
  EXPECT_EQ(Prestige::BuildMenu(*strength, rewards, 1, 1).gains[0].text, "+25%  Damage");

  ledger->SetResource(R("RT_Pr_S"), 1);
  m = Prestige::BuildMenu(*strength, rewards, 2, 2);
  EXPECT_FALSE(m.confirmEnabled);  // level 30 needed now
  // R_1 was never granted in this test, so the old 25% comes from the authored list of nodes to
  // remove and not from what the player holds. The speed that R_1 gave gets no line, because R_2
  // has no speed stat to set against it.
  EXPECT_EQ(m.gains[0].text, "+25%  > +50%  Damage");
  EXPECT_FALSE(m.gains[1].visible);
  EXPECT_EQ(m.unlocks[0].text, "No unlocks");  // an empty list
  EXPECT_EQ(m.unlocks[0].icon, "");
  EXPECT_FALSE(m.unlocks[1].visible);

  // The capture starts before the menu is built, since the message is logged while the gain lines
  // are being looked up.
  LogCapture log;
  ledger->SetResource(R("RT_Pr_S"), 2);  // an entry without a node
  m = Prestige::BuildMenu(*strength, rewards, 2, 1);
  EXPECT_TRUE(log.Contains("Couldnt find skill"));
  EXPECT_FALSE(m.gains[0].visible);
  EXPECT_EQ(m.unlocks[0].text, "No unlocks");  // no list for this level
}

}  // namespace
}  // namespace ev
