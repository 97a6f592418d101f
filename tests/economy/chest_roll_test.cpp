// Opening chests: the loot of every chest of a kind rolled, merged by resource type and paid,
// the chests taken and the opening counted once; broken chest kinds left out.
#include <gtest/gtest.h>

#include "core/statistic_manager.h"
#include "economy/economy_fixture.h"
#include "economy/gacha_manager.h"
#include "economy/loot.h"
#include "engine/log.h"

namespace ev {
namespace {

// A wood chest rolls LP_Gold once, for 1 to 9 gold. An iron chest always gives 2 gems, its entry
// of weight -1, plus three rolls that yield gold either through the nested LP_Gold or directly.
// Two kinds are broken on purpose: LP_None has no entries, and LP_Outer and LP_Inner contain each
// other. They are listed first, so leaving them out moves the good kinds to the front.
constexpr const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems"},
  {"kind": "ResourceType", "name": "RT_Wood"}, {"kind": "ResourceType", "name": "RT_Iron"},
  {"kind": "ResourceType", "name": "RT_Empty"}, {"kind": "ResourceType", "name": "RT_Loop"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold"},
  {"kind": "LootPool", "name": "LP_Gold", "Rolls": [1, 1], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 1, "Max": 9, "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_Mixed", "Rolls": [3, 3], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gems", "Min": 2, "Max": 2, "Weight": -1, "Rarity": "EPIC"},
     {"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Gold", "Weight": 5},
     {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 1, "Max": 1, "Weight": 5}]},
  {"kind": "LootPool", "name": "LP_None", "Entries": []},
  {"kind": "LootPool", "name": "LP_Outer", "Entries": [{"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Inner"}]},
  {"kind": "LootPool", "name": "LP_Inner", "Entries": [{"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Outer"}]},
  {"kind": "GachaSettings", "name": "GachaManager", "LootInfos": [
     {"RT_Resource": "RT_Empty", "LootPoolPtr": "LP_None"},
     {"RT_Resource": "RT_Loop", "LootPoolPtr": "LP_Outer"},
     {"RT_Resource": "RT_Wood", "LootPoolPtr": "LP_Gold", "CountTowardsStatistics": 3},
     {"RT_Resource": "RT_Iron", "LootPoolPtr": "LP_Mixed"}]}
])";

class ChestRollTest : public test::EconomyFixture {
 protected:
  GachaManager* gacha = nullptr;
  std::vector<LogCapture::Line> warnings;
  // The assets and the ledger must be there before the manager is created. Broken kinds are
  // dropped during that creation, so the log capture has to start just before it or the warnings
  // would be missed.
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kAssets);
    MakeLedger();
    LogCapture log;
    gacha = CreateNode("GachaManager")->AddComponent<GachaManager>(Assets().Get<GachaSettings>("GachaManager"));
    warnings = log.Lines();
  }
  double OpenedStatistic() {
    return StatisticManager::GetStatistic(StatisticManager::StatisticTypes::OPENED_CHEST, "all");
  }
};

TEST_F(ChestRollTest, TenChestsGiveOneSummedLineTakeTenChestsAndCountOnce) {
  ledger->SetResource(R("RT_Wood"), 10);
  GachaManager::Opening o = gacha->OpenChests(*gacha->FindKind(R("RT_Wood")), true);
  EXPECT_EQ(o.Chests, 10);
  ASSERT_EQ(o.Rewards.size(), 1u);
  EXPECT_EQ(o.Rewards[0].Result.Type, R("RT_Gold"));
  // Ten chests with one roll of 1 to 9 each add up to between 10 and 90, all in one line.
  EXPECT_GE(o.Rewards[0].Amount(), 10);
  EXPECT_LE(o.Rewards[0].Amount(), 90);
  EXPECT_DOUBLE_EQ(Amount("RT_Gold"), o.Rewards[0].Amount());
  EXPECT_DOUBLE_EQ(Amount("RT_Wood"), 0);
  // The kind's CountTowardsStatistics of 3 is added once for the opening; counted per chest it
  // would be 30.
  EXPECT_DOUBLE_EQ(OpenedStatistic(), 3);
}

TEST_F(ChestRollTest, OneAtATimeAndNestedPoolsMergeIntoTheOuterEntrysLine) {
  ledger->SetResource(R("RT_Iron"), 2.7);  // two whole chests
  const GachaLootInfo& iron = *gacha->FindKind(R("RT_Iron"));
  // The second argument chooses between one chest (false) and all whole chests held (true). From
  // 2.7 the first call leaves 1.7, the second opens one more and leaves 0.7, and the third finds
  // no whole chest.
  GachaManager::Opening one = gacha->OpenChests(iron, false);
  EXPECT_EQ(one.Chests, 1);
  // Compared with a tolerance because 2.7 and 1.7 have no exact binary form.
  EXPECT_NEAR(Amount("RT_Iron"), 1.7, 1e-9);
  GachaManager::Opening rest = gacha->OpenChests(iron, true);
  EXPECT_EQ(rest.Chests, 1);
  // Gems (guaranteed) first, then gold however it came: one line per resource type, and the
  // line keeps the entry that first yielded it.
  ASSERT_GE(rest.Rewards.size(), 2u);
  EXPECT_EQ(rest.Rewards[0].Result.Type, R("RT_Gems"));
  EXPECT_EQ(rest.Rewards[0].Rarity(), LootEntry::RarityTypes::EPIC);
  // Gold is sure to be there, since each of the three weighted rolls yields it whichever entry is
  // picked. Nested or direct, it ends in this one line, so the list has exactly two.
  EXPECT_EQ(rest.Rewards[1].Result.Type, R("RT_Gold"));
  EXPECT_EQ(rest.Rewards.size(), 2u);
  // Two iron chests were opened in all, with 2 gems each.
  EXPECT_DOUBLE_EQ(Amount("RT_Gems"), 4);
  // Less than a whole chest left: nothing opened, nothing counted.
  const double counted = OpenedStatistic();
  EXPECT_EQ(gacha->OpenChests(iron, true).Chests, 0);
  EXPECT_DOUBLE_EQ(OpenedStatistic(), counted);
}

TEST_F(ChestRollTest, KindsWithAnEmptyOrSelfContainingPoolAreLeftOut) {
  ASSERT_EQ(gacha->LootInfos.size(), 2u);
  // Wood stands third in the settings but first here, after the two broken kinds are gone.
  EXPECT_EQ(gacha->LootInfos[0].RT_Resource, R("RT_Wood"));
  EXPECT_EQ(gacha->FindKind(R("RT_Empty")), nullptr);
  EXPECT_EQ(gacha->FindKind(R("RT_Loop")), nullptr);
  int skipped = 0;
  // Each comparison adds 1 for a matching line and 0 otherwise; one warning is expected for each
  // broken kind.
  for (const auto& l : warnings) skipped += l.text.find("Skipping the chest kind") != std::string::npos;
  EXPECT_EQ(skipped, 2);
  ledger->SetResource(R("RT_Loop"), 3);
  EXPECT_EQ(gacha->CheckLoot(), nullptr);  // held, but no kind opens it
}

}  // namespace
}  // namespace ev
