// The authored economy and research content: it loads cleanly, holds what the game's
// other parts read, and plays through a first prestige that survives a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/app_options.h"
#include "economy/game_speed_manager.h"
#include "economy/economy_fixture.h"
#include "economy/gacha_manager.h"
#include "economy/loot.h"
#include "engine/log.h"
#include "engine/time.h"
#include "research/prestige.h"
#include "research/research_rules.h"

namespace ev {
namespace {

// Loads the authored content before each test and keeps the problems reported while loading. They
// are only collected here; LoadsWithoutWarnings is the test that fails on them, so the others
// still report their own results.
class ContentTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    // Only this content: other folders are other parts' business.
    LogCapture log;
    const auto dir = ResolveContentDir(std::nullopt);
    // Chests hold buffs and time skips, which are production content.
    ASSERT_TRUE(Assets().LoadDirectory(dir / "economy", false));
    ASSERT_TRUE(Assets().LoadDirectory(dir / "research", false));
    ASSERT_TRUE(Assets().LoadDirectory(dir / "production"));
    // Anything logged above or below the plain info level counts as a problem.
    for (auto& l : log.Lines())
      if (l.level != "info") loadProblems.push_back(l.text);
  }
  std::vector<std::string> loadProblems;
};

// The message is built only when the check fails, and then the list has a first entry, so front()
// is never called on an empty list.
TEST_F(ContentTest, LoadsWithoutWarnings) { EXPECT_TRUE(loadProblems.empty()) << loadProblems.front(); }

TEST_F(ContentTest, HoldsTheResourcesAndStatTypesOtherPartsRead) {
  // These assets are looked up by name, so renaming one in the content makes the lookup return
  // null here.
  for (const char* r : {"RT_SoftCurrency", "RT_HardCurrency", "RT_Scrap", "RT_WaveCurrent", "RT_WaveRound",
                        "RT_WaveHighest", "RT_WaveHighestPerPrestige", "RT_WaveHighestCompleted",
                        "RT_WaveHighestCompletedPerPrestigeWon", "RT_GeneratorPower", "RT_EventToken",
                        "RT_EventParticipations", "RT_EventWins"})
    EXPECT_NE(R(r), nullptr) << r;
  for (const char* s :
       {"ST_AttackDamage", "ST_Health", "ST_Bomb_Cooldown", "ST_Weight", "ST_TapSpeed", "ST_GameSpeed",
        "ST_ExtraRangeStat", "ST_CritDamage", "ST_Bomb_Capacity", "ST_RefineryQueue", "ST_RefineryOutput",
        "ST_RefinementSpeed", "ST_HeroHealthRegen", "ST_HealPower", "ST_Drone_Count", "ST_CritChance",
        "ST_AttackSpeed", "ST_Rocketshark_Event_Gain", "ST_SuperCritChance", "ST_OfflineTime", "ST_MovementSpeed",
        "ST_HeroHealthRegenSpeed", "ST_GeneratorProductionRate", "ST_ExtraScaleStat", "ST_AttackRange",
        "ST_Acceleration", "ST_Drone_Tap_Damage", "ST_Drone_Movement_Speed", "ST_Drone_Mining_Speed",
        "ST_Drone_Mining_Damage"})
    EXPECT_NE(ST(s), nullptr) << s;
  // A set of hero IDs, so two tokens for the same hero count once.
  std::set<std::string> heroes;
  for (auto* t : Assets().All<ResourceTypeHeroToken>()) heroes.insert(t->HeroID);
  EXPECT_GE(heroes.size(), 6u);
  // The ledger's settings name a soft currency per zone among their multipliers.
  auto* settings = Assets().Get<ResourceManagerSettings>("ResourceManager");
  ASSERT_NE(settings, nullptr);
  // Compares pointers: the settings must refer to the very asset that the name finds, not to a
  // copy.
  EXPECT_EQ(settings->RT_SoftCurrency, R("RT_SoftCurrency"));
  int softCurrencies = 0;
  // The prefix takes in the plain soft currency and the zone ones alike; each match adds 1.
  for (auto& c : settings->MultiplierCombos) softCurrencies += c.Resource->name.rfind("RT_SoftCurrency", 0) == 0;
  EXPECT_GE(softCurrencies, 3);
}

TEST_F(ContentTest, TracksUseEveryPriceRuleAndManyVisibilityTypes) {
  MakeBoth();
  // Both sets are filled over all three tracks, so a single track need not use each price rule or
  // visibility type. The totals are checked after the loop.
  std::set<ResourceScale::ScaleTypes> rules;
  std::set<SkillObject::VisibilityTypes> visibility;
  for (SkillType* t : {research->SKT_Strength, research->SKT_Mining, research->SKT_Crafting}) {
    ASSERT_NE(t, nullptr);
    auto nodes = research->SkillsOfType(t);
    EXPECT_GE(nodes.size(), 8u) << t->name;
    for (SkillObject* n : nodes) {
      EXPECT_FALSE(n->Stats.empty()) << n->ID;
      EXPECT_FALSE(n->ResourceCost.empty()) << n->ID;
      EXPECT_FALSE(n->BrokenCost) << n->ID;
      for (auto& r : n->ResourceGrowth) rules.insert(r.ScaleType);
      visibility.insert(n->VisibilityType);
      // Costs never fall as the level rises.
      double last = 0;
      for (int level = 1; level <= n->MaxLevel; ++level) {
        // Only the first cost entry is compared. Starting from 0 also rules out a negative price
        // at level 1.
        const double c = n->GetCost(level)[0].Amount;
        EXPECT_GE(c, last) << n->ID << " level " << level;
        last = c;
      }
    }
    // The first node of every track is open to a new player.
    ResearchRules::RefreshVisibility(t);
    EXPECT_TRUE(nodes.front()->IsAvailable) << t->name;
  }
  EXPECT_EQ(rules.size(), 5u);
  EXPECT_GE(visibility.size(), 6u);
  for (SkillType* t : {research->SKT_Strength, research->SKT_Mining, research->SKT_Crafting}) {
    const PrestigeTrack* pt = Prestige::FindRewards(t);
    ASSERT_NE(pt, nullptr) << t->name;
    // Each track has ten prestige steps, and a step without a skill to unlock would be a reward
    // with nothing in it.
    EXPECT_EQ(pt->PrestigeInfos.size(), 10u);
    for (auto& info : pt->PrestigeInfos) EXPECT_NE(info.SkillToUnlock, nullptr);
  }
}

TEST_F(ContentTest, StarterStatsGiveASensibleStart) {
  MakeBoth();
  // The speed is copied to the game's time scale, so 1 means that a new player starts at normal
  // pace.
  EXPECT_FLOAT_EQ(research->GetStat(ST("ST_GameSpeed")), 1.0f);
  // The small margin lets a value of exactly 0.25 pass a strict "greater than".
  EXPECT_GT(research->GetStat(ST("ST_TapSpeed")), 0.25f - 1e-6f);
  EXPECT_GE(research->GetStat(ST("ST_OfflineTime")), 1.0f);
  EXPECT_GT(research->GetStat(ST("ST_Bomb_Cooldown")), 0.0f);
  EXPECT_GE(research->GetStat(ST("ST_Drone_Count")), 1.0f);
  EXPECT_GT(research->GetStat(ST("ST_RefinementSpeed")), 0.0f);
  // A multiplier of 1 means that nothing in the starting content raises or lowers the income yet.
  EXPECT_FLOAT_EQ(ledger->GetResourceMultiplier(R("RT_SoftCurrency")), 1.0f);
  EXPECT_EQ(Amount("RT_WaveCurrent"), 1);
  EXPECT_GT(Amount("RT_SoftCurrency"), 0);
}

TEST_F(ContentTest, EveryChestKindRollsResourcesOrGrantsNeverNothing) {
  MakeLedger();
  auto* gacha = CreateNode("Gacha")->AddComponent<GachaManager>(Assets().Get<GachaSettings>("GachaManager"));
  ASSERT_GE(gacha->LootInfos.size(), 3u);
  // These flags gather over all the chests together; no single chest has to show all three.
  bool nested = false, guaranteed = false, grants = false;
  for (const GachaLootInfo& info : gacha->LootInfos) {
    for (LootEntry* e : info.LootPoolPtr->Entries) {
      nested |= dynamic_cast<LootEntryLootPool*>(e) != nullptr;
      // A weight of -1 marks an entry that is guaranteed instead of drawn by chance.
      guaranteed |= e->Weight == -1;
    }
    // Rolls are random, so each chest is opened 30 times to reach more of its entries than one
    // roll would.
    for (int i = 0; i < 30; ++i) {
      auto rolled = LootManager::RollLoot(info.LootPoolPtr);
      ASSERT_TRUE(rolled);
      // Rolls.first is the lower bound, so a roll may hold more entries but not fewer.
      EXPECT_GE(rolled->size(), static_cast<size_t>(info.LootPoolPtr->Rolls.first));
      for (LootEntry* e : *rolled) {
        LootResult r = e->GetLoot();
        // A result is either a grant, which needs an item and a count, or an amount of a resource.
        // Grants are done at this point; whatever is neither fails the check below, and that is
        // how an empty result is caught.
        if (const auto* g = std::get_if<LootGrant>(&r)) {
          grants = true;
          EXPECT_NE(g->Item, nullptr);
          EXPECT_GT(g->Count, 0);
          continue;
        }
        ASSERT_TRUE(std::holds_alternative<ResourceData>(r)) << info.LootPoolPtr->name;
        EXPECT_NE(std::get<ResourceData>(r).Type, nullptr);
        EXPECT_GT(std::get<ResourceData>(r).Amount, 0);
      }
    }
  }
  EXPECT_TRUE(nested);
  EXPECT_TRUE(guaranteed);
  EXPECT_TRUE(grants);  // buffs and time skips come out of the bigger chests
}

// Kills in a later zone pay that zone's coin: it must buy Strength research, or it only piles
// up. A Strength prestige empties the first zone's gold but not the other coins, so what is
// held buys the same research straight back.
TEST_F(ContentTest, EveryZoneCurrencyBuysStrengthResearchAgainAfterAPrestige) {
  MakeBoth();
  Step();
  SkillType* s = Track("SKT_Strength");
  // The zone coins are read from the settings and not listed here, so a coin added there is tested
  // as well. The first zone's currency is left out because the prestige empties it.
  std::vector<ResourceType*> coins;
  for (auto& c : Assets().Get<ResourceManagerSettings>("ResourceManager")->MultiplierCombos)
    if (c.Resource->name.rfind("RT_SoftCurrency", 0) == 0 && c.Resource != R("RT_SoftCurrency"))
      coins.push_back(c.Resource);
  ASSERT_GE(coins.size(), 2u);
  for (ResourceType* coin : coins) {
    std::vector<SkillObject*> priced;
    // A node qualifies if any of its cost entries uses the coin, not just the first.
    for (SkillObject* n : research->SkillsOfType(s))
      for (const ResourceData& c : n->ResourceCost)
        if (c.Type == coin) priced.push_back(n);
    ASSERT_FALSE(priced.empty()) << coin->name << " buys no Strength research";
    ledger->AddResource(coin, 1e6, true, false, false);
    SkillObject* node = priced.front();
    // Done again for each coin, since the money just added and the nodes bought for earlier coins
    // can change what is open.
    ResearchRules::RefreshVisibility(s);
    ASSERT_TRUE(node->IsAvailable) << node->ID;
    ASSERT_TRUE(ResearchRules::Purchase(*node)) << node->ID;
  }
  // Experience is what allows the prestige; the next test checks that the same 11000 reach at
  // least level 19.
  ledger->AddResource(R("RT_EXP_Strength"), 11000, true, false, false);
  std::vector<double> held;
  // Taken after the purchases and before the prestige, so a difference found later can only come
  // from the prestige itself.
  for (ResourceType* coin : coins) held.push_back(ledger->GetAmount(coin));
  ASSERT_TRUE(Prestige::ConfirmPrestige(*s, Prestige::FindRewards(s)));
  EXPECT_EQ(Amount("RT_SoftCurrency"), 0);
  ResearchRules::RefreshVisibility(s);
  for (size_t i = 0; i < coins.size(); ++i) {
    // Compared before the loop below spends this coin.
    EXPECT_EQ(ledger->GetAmount(coins[i]), held[i]) << coins[i]->name;
    // Here the first cost entry decides, so these are the nodes mainly priced in the coin. The
    // prestige must have put them back to level 0, and what was held must pay for them again.
    for (SkillObject* n : research->SkillsOfType(s))
      if (!n->ResourceCost.empty() && n->ResourceCost[0].Type == coins[i]) {
        EXPECT_EQ(n->Level, 0) << n->ID;
        EXPECT_TRUE(n->IsAvailable && ResearchRules::Purchase(*n)) << n->ID;
      }
  }
}

// What the headless script does, at manager level: buy through the buttons' rules, prestige
// Strength, and find the same research after a restart.
TEST_F(ContentTest, AFirstPrestigeSurvivesARestart) {
  MakeBoth();
  // Without this manager the purchase of STR_BattleTempo further down would change the stat but
  // not Time::timeScale.
  CreateNode("Speed")->AddComponent<GameSpeedManager>(Assets().Get<GameSpeedSettings>("GameSpeedManager"));
  Step();
  ledger->AddResource(R("RT_SoftCurrency"), 20000, true, false, false);
  ledger->AddResource(R("RT_EXP_Strength"), 11000, true, false, false);
  SkillType* s = Track("SKT_Strength");
  ASSERT_GE(s->Level(), 19);
  int bought = 0;
  for (SkillObject* n : research->SkillsOfType(s)) {
    // Refreshed before each node, because the levels just bought on earlier nodes can open this
    // one.
    ResearchRules::RefreshVisibility(s);
    // Buys up to three levels. A closed node is never offered for purchase, and the first refusal,
    // for lack of gold or at the top level, ends the loop for that node.
    for (int i = 0; i < 3 && n->IsAvailable && ResearchRules::Purchase(*n); ++i) ++bought;
  }
  EXPECT_GE(bought, 10);
  ASSERT_TRUE(Prestige::ConfirmPrestige(*s, Prestige::FindRewards(s)));
  EXPECT_EQ(s->PrestigeLevel(), 1);
  // The prestige emptied the gold, so the next purchase needs new money.
  ledger->AddResource(R("RT_SoftCurrency"), 5000, true, false, false);
  ledger->AddResource(R("RT_HardCurrency"), 10, true, false, false);
  ResearchRules::RefreshVisibility(s);
  ASSERT_TRUE(ResearchRules::Purchase(*Skill("STR_BattleTempo")));
  // One level adds 0.1 to the normal speed of 1.
  EXPECT_FLOAT_EQ(Time::timeScale, 1.1f);

  std::vector<std::tuple<std::string, std::string, int>> before;
  // Stats are kept as type name, info and level, which can be compared once the objects themselves
  // are gone. Both lists are sorted, so the order in which research hands them out does not
  // matter.
  for (const Stat& st : research->GetStats()) before.emplace_back(st.Type->name, st.Info, st.Level());
  std::sort(before.begin(), before.end());
  // Read after the last purchase, so it is the balance the restart has to bring back.
  const double gold = Amount("RT_SoftCurrency");

  Restart();
  std::vector<std::tuple<std::string, std::string, int>> after;
  for (const Stat& st : research->GetStats()) after.emplace_back(st.Type->name, st.Info, st.Level());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(Amount("RT_SoftCurrency"), gold);
  // Looked up by name again instead of through the pointer taken before the restart.
  EXPECT_EQ(Track("SKT_Strength")->PrestigeLevel(), 1);
  EXPECT_EQ(Skill("STR_BattleTempo")->Level, 1);
  EXPECT_EQ(Skill("PRS_STR_1")->Level, 1);
}

}  // namespace
}  // namespace ev
