/*
 * Checks the hero roster: which heroes are unlocked and equipped, and which tier their tokens give
 * them. SetAmount changes a token balance, but the roster follows only when CalculateHeroTier is
 * called, which may unlock, equip or change a tier and move the perks along with it. Saved records
 * have to be stored before the manager is first fetched, because it loads them then. The first
 * step runs its start pass, which grants the default heroes their first perk.
 */
#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/hero_manager.h"
#include "run/run_fixture.h"

namespace ev::test {
namespace {

using Stats = StatisticManager::StatisticTypes;

class HeroRoster : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
  }
  SkillObject* Perk(const std::string& id) { return Research().FindSkill(id); }
};

// 15 tokens minus 5 reach the first sum, 10, so tier 1 begins there, while 34 leave 29 and stay
// one short of tier 2. Above 70 the tier stays at 3, the length of the table.
TEST_F(HeroRoster, TierFromTokensFollowsTheCumulativeTable) {
  HeroManager& h = Heroes();
  // T = (10, 20, 40), UnlockCost 5: owned tokens minus 5 walk the cumulative sums 10, 30, 70.
  struct Case {
    int owned;
    int tier;
  };
  for (Case c : {Case{5, 0}, Case{14, 0}, Case{15, 1}, Case{34, 1}, Case{35, 2}, Case{74, 2}, Case{75, 3}, Case{500, 3}})
    EXPECT_EQ(h.GetTierForTokens(c.owned - 5), c.tier) << c.owned << " tokens";
  EXPECT_EQ(h.GetMaxTokensForTier(-1), 0);
  EXPECT_EQ(h.GetMaxTokensForTier(0), 10);
  EXPECT_EQ(h.GetMaxTokensForTier(2), 70);
  EXPECT_EQ(h.GetMaxTokensForTier(9), 70);  // entries past the table count as 0
}

TEST_F(HeroRoster, NewPlayerStartsWithTheDefaultsAndTheExemplarBonus) {
  HeroManager& h = Heroes();
  Step();  // Start: the first-equip pass
  EXPECT_EQ(h.SaveWrapper.UnlockedHeroes, std::vector<std::string>{"exemplar"});
  EXPECT_EQ(h.GetEquippedHeroIDs(), std::vector<std::string>{"exemplar"});
  EXPECT_FALSE(h.IsHeroUnlocked("H_TWO"));
  EXPECT_EQ(Perk("HP_Ex_0")->Level, 1);
  EXPECT_EQ(Perk("HP_Two_0")->Level, 0);
  EXPECT_FALSE(h.FirstEquipPending());
}

TEST_F(HeroRoster, EveryDefaultHeroBringsItsFirstBonus) {
  HeroManager& h = Heroes();
  h.DefaultHeroes = {"exemplar", "H_TWO"};
  // The manager has already filled its record from the old defaults, so the record is changed
  // along with the list. This must happen before the step, which hands out the first perks.
  h.SaveWrapper.UnlockedHeroes = h.SaveWrapper.EquippedHeroes = h.DefaultHeroes;
  Step();  // Start: the first-equip pass
  EXPECT_EQ(Perk("HP_Ex_0")->Level, 1);
  EXPECT_EQ(Perk("HP_Two_0")->Level, 1);
  EXPECT_EQ(Perk("HP_Two_1")->Level, 0) << "only the first tier's";
}

// 4 tokens are one short of the cost. The fifth unlocks and equips the hero at tier 0, which
// counts as equipping and not as an upgrade. The tier-up comes at 15, and calling again with the
// same balance must not raise the event or the statistic twice.
TEST_F(HeroRoster, TokensUnlockEquipAndTierUpOnce) {
  HeroManager& h = Heroes();
  Step();
  std::vector<std::string> upgraded, equipped;
  // Subscribed after the start pass, so nothing from start-up can end up in the lists.
  Subscription a(HeroManager::OnHeroUpgraded(), [&](const std::string& id) { upgraded.push_back(id); });
  Subscription b(HeroManager::OnHeroEquipped(), [&](const std::string& id) { equipped.push_back(id); });

  SetAmount("RT_Token_Two", 4);
  h.CalculateHeroTier("H_TWO");
  EXPECT_FALSE(h.IsHeroUnlocked("H_TWO"));

  SetAmount("RT_Token_Two", 5);
  h.CalculateHeroTier("H_TWO");
  EXPECT_TRUE(h.IsHeroUnlocked("H_TWO"));
  EXPECT_TRUE(h.IsHeroEquipped("H_TWO"));
  EXPECT_EQ(h.GetHeroTier("H_TWO"), 0);
  EXPECT_EQ(Perk("HP_Two_0")->Level, 1);
  EXPECT_EQ(equipped, std::vector<std::string>{"H_TWO"});
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::UNLOCKED_CHARACTER, "H_TWO"), 1);

  SetAmount("RT_Token_Two", 15);
  h.CalculateHeroTier("H_TWO");
  h.CalculateHeroTier("H_TWO");  // nothing changed: no second tier-up
  EXPECT_EQ(h.GetHeroTier("H_TWO"), 1);
  EXPECT_EQ(upgraded, std::vector<std::string>{"H_TWO"});
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::TIERED_UP_CHARACTER, "all"), 1);
  // Tier 1 uses the second template and swaps the tier-0 bonus for the tier-1 one.
  EXPECT_EQ(h.GetHeroByID("H_TWO")->name, "HT_Two_Big");
  EXPECT_EQ(Perk("HP_Two_0")->Level, 0);
  EXPECT_EQ(Perk("HP_Two_1")->Level, 1);
}

TEST_F(HeroRoster, TierStopsAtTheTemplateMaximumAndFollowsATokenDrop) {
  HeroManager& h = Heroes();
  Step();
  SetAmount("RT_Token_Two", 5);
  h.CalculateHeroTier("H_TWO");
  int upgrades = 0;
  Subscription a(HeroManager::OnHeroUpgraded(), [&](const std::string&) { ++upgrades; });
  // 195 tokens after the unlock cost pass the last sum, 70. The second call checks that the capped
  // 2 is compared, since holding 3 against the stored 2 would upgrade on each call.
  SetAmount("RT_Token_Two", 200);  // tier 3 by tokens, the template stops at 2
  h.CalculateHeroTier("H_TWO");
  h.CalculateHeroTier("H_TWO");
  EXPECT_EQ(h.GetHeroTier("H_TWO"), 2);
  EXPECT_EQ(upgrades, 1);
  // 16 - 5 = 11 lies between 10 and 30. The event also fires when the tier goes down, which makes
  // the count 2.
  SetAmount("RT_Token_Two", 16);  // back to tier 1
  h.CalculateHeroTier("H_TWO");
  EXPECT_EQ(h.GetHeroTier("H_TWO"), 1);
  EXPECT_EQ(upgrades, 2);
}

// The stored 7 is cut to the template's maximum of 2 on reading, before any step or tier
// calculation.
TEST_F(HeroRoster, SavedTierAboveTheMaximumReadsClamped) {
  StoreRecord("heroes", {{"UnlockedHeroes", {"exemplar", "H_TWO"}},
                                   {"EquippedHeroes", {"exemplar"}},
                                   {"MetaData", {{{"ID", "H_TWO"}, {"Tier", 7}}}}});
  HeroManager& h = Heroes();
  EXPECT_EQ(h.GetHeroTier("H_TWO"), 2);
  EXPECT_EQ(h.GetHeroModel("H_TWO"), "m_two1");  // combos past the end use the last one
}

// The order matters: exemplar can be removed only after H_TWO has joined, because one hero must
// remain. Unlocking equips H_TWO by itself while a place is free.
TEST_F(HeroRoster, EquipLimits) {
  HeroManager& h = Heroes();
  Step();
  LogCapture log;
  EXPECT_FALSE(h.UnequipHero("exemplar"));
  EXPECT_TRUE(log.Contains("can't unequip last hero"));
  EXPECT_FALSE(h.EquipHero("exemplar"));  // already equipped
  EXPECT_FALSE(h.EquipHero("H_TWO"));     // locked
  h.UnlockHero("H_TWO");
  EXPECT_TRUE(h.IsHeroEquipped("H_TWO"));
  EXPECT_FALSE(h.UnequipHero("nobody"));
  EXPECT_TRUE(log.Contains("Hero nobody not equipped!"));
  EXPECT_TRUE(h.UnequipHero("exemplar"));
  EXPECT_EQ(h.GetEquippedHeroIDs(), std::vector<std::string>{"H_TWO"});
  // MaxHeroes is 2: both equipped fills it.
  EXPECT_TRUE(h.EquipHero("exemplar"));
  // Lowering the limit does not remove anyone. Both are still equipped until exemplar leaves, and
  // H_TWO then fills the single place.
  h.MaxHeroes = 1;
  ASSERT_TRUE(h.UnequipHero("exemplar"));
  EXPECT_FALSE(h.EquipHero("exemplar"));
}

// An id without a matching hero is hidden from the queries but written back on save, together with
// its tier entry, so the player's record loses nothing.
TEST_F(HeroRoster, UnknownSavedHeroWarnsIsKeptAndNotUsed) {
  StoreRecord("heroes", {{"UnlockedHeroes", {"exemplar", "H_GONE"}},
                                   {"EquippedHeroes", {"H_GONE", "exemplar"}},
                                   {"MetaData", {{{"ID", "H_GONE"}, {"Tier", 3}}}}});
  LogCapture log;
  HeroManager& h = Heroes();
  Step();
  EXPECT_TRUE(log.Contains("H_GONE"));
  EXPECT_FALSE(h.IsHeroUnlocked("H_GONE"));
  EXPECT_EQ(h.GetEquippedHeroIDs(), std::vector<std::string>{"exemplar"});
  h.Save();
  auto stored = SaveManager::LoadJson("heroes");
  ASSERT_TRUE(stored);
  const auto unlocked = (*stored)["UnlockedHeroes"].get<std::vector<std::string>>();
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), "H_GONE"), unlocked.end());
  EXPECT_EQ((*stored)["MetaData"].size(), 1u);
}

// Dropping the unknown id would leave the equipped list empty. The manager fills it with exemplar,
// so the run does not begin without a hero.
TEST_F(HeroRoster, RecordWithOnlyUnknownEquippedHeroesStillFieldsOne) {
  StoreRecord("heroes", {{"UnlockedHeroes", {"exemplar"}}, {"EquippedHeroes", {"H_GONE"}}});
  HeroManager& h = Heroes();
  Step();
  EXPECT_EQ(h.GetEquippedHeroIDs(), std::vector<std::string>{"exemplar"});
}

TEST_F(HeroRoster, EmptyTokenTableGivesTierZeroWithoutHanging) {
  HeroManager& h = Heroes();
  LogCapture log;
  h.TokenEXPList.clear();
  // Awake is called again by hand because the table was emptied after the manager had been
  // created, and the warning comes from there.
  h.Awake();
  EXPECT_TRUE(log.Contains("empty TokenEXPList"));
  EXPECT_EQ(h.GetTierForTokens(1000000), 0);
  h.UnlockHero("H_TWO");
  SetAmount("RT_Token_Two", 1000);
  // 995 tokens beyond the cost still give tier 0, as there is no sum to reach.
  h.CalculateHeroTier("H_TWO");
  EXPECT_EQ(h.GetHeroTier("H_TWO"), 0);
}

// A resource that is no hero's token gives an empty id. The cost is in the hero's own token, and a
// requested tier past the last model uses the last one.
TEST_F(HeroRoster, LookupsByResourceAndCost) {
  HeroManager& h = Heroes();
  EXPECT_EQ(h.GetHeroIDByResource(RT("RT_Token_Two")), "H_TWO");
  EXPECT_EQ(h.GetHeroIDByResource(RT("RT_Gold")), "");
  const ResourceData cost = h.GetHeroCost("H_TWO");
  EXPECT_EQ(cost.Type, RT("RT_Token_Two"));
  EXPECT_EQ(cost.Amount, 5);
  EXPECT_EQ(h.GetHeroModel("H_TWO", 5), "m_two1");
}

}  // namespace
}  // namespace ev::test
