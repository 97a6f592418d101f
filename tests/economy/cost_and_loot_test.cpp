/*
 * Exercises cost growth by level, the choice between alternative costs, loot rolling and the
 * choice of the next chest to open. The growth tests call static functions and need no scene. The
 * loot tests share a fixture that loads the JSON assets below, keeps the log lines from loading,
 * and then builds the ledger that the cost and chest tests fill by hand. Randomness is handled by
 * repeating rolls, by pools whose outcome is fixed, or by a tolerance. Some assets are broken on
 * purpose, so what the loaders leave out is tested as well.
 */
#include <gtest/gtest.h>

#include <map>

#include "economy/economy_fixture.h"
#include "economy/gacha_manager.h"
#include "economy/loot.h"
#include "economy/multi_resource_cost.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ev {
namespace {

using ST = ResourceScale::ScaleTypes;

// Most rows need only a type and a start level. MULTIPLICATIVE and EXPONENTIONAL rows pass the
// factor as a rate, while MANUAL rows pass the whole resulting cost in it.
ResourceScale Rule(ST type, int start, float factor = 1) { return ResourceScale{type, start, factor}; }

// Each row feeds one rule list to ResourceScale::Grow. Rules are walked in list order, and one
// whose start level lies above the asked level ends the walk, so the rules after it are not
// reached even if they start lower.
TEST(CostGrowth, RulesTable) {
  struct Case {
    const char* what;
    std::vector<ResourceScale> rules;
    double base;
    int level;
    double expected;
  };
  // Some rows worked out: linear at level 7 gives 10 × 7 = 70. Multiplicative from level 1 to 3
  // applies 1.5 twice, 100 × 2.25 = 225. Exponential gives 10 × e², about 73.9, which comes out as
  // the whole number 74 at level 1 and level 9 alike. Manual returns its factor, 500, whatever the
  // base.
  const std::vector<Case> cases = {
      {"default rule, level 1", {Rule(ST::LINEAR, 0)}, 10, 1, 10},
      {"default rule, level 7", {Rule(ST::LINEAR, 0)}, 10, 7, 70},
      {"default rule, level 0 falls back to the base", {Rule(ST::LINEAR, 0)}, 10, 0, 10},
      {"two linear rules, level 8", {Rule(ST::LINEAR, 0), Rule(ST::LINEAR, 5)}, 10, 8, 130},
      {"two linear rules, level 4 only the first", {Rule(ST::LINEAR, 0), Rule(ST::LINEAR, 5)}, 10, 4, 40},
      {"multiplicative level 1", {Rule(ST::MULTIPLICATIVE, 1, 1.5f)}, 100, 1, 100},
      {"multiplicative level 3", {Rule(ST::MULTIPLICATIVE, 1, 1.5f)}, 100, 3, 225},
      {"exponential ignores the level", {Rule(ST::EXPONENTIONAL, 1, 2)}, 10, 1, 74},
      {"exponential at level 9", {Rule(ST::EXPONENTIONAL, 1, 2)}, 10, 9, 74},
      {"manual", {Rule(ST::MANUAL, 0, 500)}, 3, 4, 500},
      {"static keeps the base", {Rule(ST::STATIC, 0)}, 25, 6, 25},
      {"a later start level stops the walk", {Rule(ST::LINEAR, 3), Rule(ST::MANUAL, 0, 999)}, 10, 2, 10},
      {"linear then a manual step", {Rule(ST::LINEAR, 0), Rule(ST::MANUAL, 2, 5000), Rule(ST::MANUAL, 3, 15000)}, 1000, 2, 5000},
      {"linear then a manual step, before it", {Rule(ST::LINEAR, 0), Rule(ST::MANUAL, 2, 5000)}, 1000, 1, 1000},
      {"multiplicative replaces an earlier linear part", {Rule(ST::LINEAR, 0), Rule(ST::MULTIPLICATIVE, 2, 2)}, 10, 4, 80},
      {"no rules", {}, 42, 5, 42},
  };
  // The row's description is streamed into the failure message, since the line number alone would
  // not tell which case failed.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ResourceScale::Grow(c.base, c.level, c.rules), c.expected) << c.what;
}

// The enum is accepted as its name or as its number, and neither form may log anything. The
// capture counts from its creation, so the check for 0 has to come before the broken rule is
// parsed.
TEST(CostGrowth, AuthoredRulesReadByNameOrNumberAndBrokenOnesKeepTheBase) {
  LogCapture log;
  auto lin = ResourceScale::FromJson(json::parse(R"({"ScaleType": "MULTIPLICATIVE", "StartLevel": 2, "ScaleFactor": 1.5})"), "t");
  EXPECT_EQ(lin.ScaleType, ST::MULTIPLICATIVE);
  EXPECT_EQ(lin.StartLevel, 2);
  EXPECT_FLOAT_EQ(lin.ScaleFactor, 1.5f);
  EXPECT_EQ(ResourceScale::FromJson(json::parse(R"({"ScaleType": 4})"), "t").ScaleType, ST::MANUAL);
  EXPECT_EQ(log.WarningsAndErrors(), 0);
  // An unknown type name becomes STATIC, which in the table above leaves the base cost unchanged,
  // and is reported once.
  auto broken = ResourceScale::FromJson(json::parse(R"({"ScaleType": "SQUARED"})"), "node");
  EXPECT_EQ(broken.ScaleType, ST::STATIC);
  EXPECT_EQ(log.WarningsAndErrors(), 1);
  EXPECT_EQ(ResourceScale{}.StartLevel, 1);  // a plain rule starts at level 1
}

// Weight -1 marks a guaranteed entry; positive weights compete in the random pick. Equal bounds in
// Rolls, Min or Max take chance out of a result. RT_Gone, LP_Gone and LE_NotThere are defined
// nowhere, so adding assets with those names would break the tests for missing references.
constexpr const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold"},
  {"kind": "ResourceType", "name": "RT_Gems"},
  {"kind": "ResourceType", "name": "RT_ChestA"},
  {"kind": "ResourceType", "name": "RT_ChestB"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager"},
  {"kind": "MultiResourceCost", "name": "MC_Rush", "Costs": [
     {"Cost": [{"Type": "RT_Gems", "Amount": 100}]},
     {"Cost": [{"Type": "RT_Gold", "Amount": 1000}]}]},
  {"kind": "MultiResourceCost", "name": "MC_Broken", "Costs": [
     {"Cost": [{"Type": "RT_Gems", "Amount": 1}, {"Type": "RT_Gone", "Amount": 1}]},
     {"Cost": [{"Type": "RT_Gold", "Amount": 5}]}]},
  {"kind": "LootPool", "name": "LP_Weighted", "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 1, "Max": 1, "Weight": 3},
     {"kind": "LootEntryResource", "Type": "RT_Gems", "Min": 1, "Max": 1, "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_TwoSure", "Rolls": [1, 1], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 5, "Max": 5, "Weight": -1},
     {"kind": "LootEntryResource", "Type": "RT_Gems", "Min": 1, "Max": 3, "Weight": -1},
     {"kind": "LootEntryResource", "Type": "RT_ChestA", "Min": 1, "Max": 1, "Weight": 5}]},
  {"kind": "LootPool", "name": "LP_OneSure", "Rolls": [3, 3], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 5, "Max": 5, "Weight": -1},
     {"kind": "LootEntryResource", "Type": "RT_Gems", "Min": 1, "Max": 3, "Weight": 2}]},
  {"kind": "LootPool", "name": "LP_OneOrTwo", "Rolls": [1, 2], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 1, "Max": 1}]},
  {"kind": "LootPool", "name": "LP_Inner", "Rolls": [9, 9], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_ChestA", "Min": 7, "Max": 7, "Weight": -1},
     {"kind": "LootEntryResource", "Type": "RT_ChestB", "Min": 2, "Max": 2, "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_Middle", "Entries": [
     {"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Inner", "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_Outer", "Rolls": [2, 2], "Entries": [
     {"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Middle", "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_Self", "Entries": [
     {"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Self", "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_Broken", "Rolls": [1, 1], "Entries": [
     {"kind": "LootEntryResource", "Type": "RT_Gone", "Min": 1, "Max": 1, "Weight": 100},
     {"kind": "LootEntryLootPool", "LootPoolPtr": "LP_Gone", "Weight": 100},
     {"kind": "LootEntryMystery", "Weight": 100},
     "LE_NotThere",
     {"kind": "LootEntryResource", "Type": "RT_Gems", "Min": 2, "Max": 2, "Weight": 1}]},
  {"kind": "LootPool", "name": "LP_Empty", "Entries": []},
  {"kind": "GachaSettings", "name": "GachaManager", "LootInfos": [
     {"RT_Resource": "RT_ChestB", "LootPoolPtr": "LP_TwoSure"},
     {"RT_Resource": "RT_ChestA", "LootPoolPtr": "LP_OneSure", "CountTowardsStatistics": 2},
     {"RT_Resource": "RT_Gone", "LootPoolPtr": "LP_OneSure"}]}
])";

class LootTest : public test::EconomyFixture {
 protected:
  // The order matters: the capture must exist before the assets load in order to see their
  // warnings, and the ledger looks up its settings among those assets.
  void SetUp() override {
    EconomyFixture::SetUp();
    LogCapture log;  // the broken content warns while loading
    AddAssets(kAssets);
    // The capture ends with SetUp, so its lines are kept in a member for the test that counts the
    // skipped entries.
    loadWarnings = log.Lines();
    MakeLedger();
  }
  LootPool* Pool(const std::string& n) { return Assets().Get<LootPool>(n); }
  // std::get throws if the entry yields something other than a resource, so use this only on
  // entries known to hold one. The self-nesting pool's entry does not qualify.
  static ResourceData Res(LootEntry* e) { return std::get<ResourceData>(e->GetLoot()); }
  std::vector<LogCapture::Line> loadWarnings;
};

// Options are tried in authored order, 100 gems before 1000 gold. When none can be paid the last
// one is still returned, so a non-null result does not mean the player can afford it.
TEST_F(LootTest, RelevantCostIsTheFirstAffordableOptionElseTheLast) {
  const auto* rush = Assets().Get<MultiResourceCost>("MC_Rush");
  ledger->SetResource(R("RT_Gold"), 1000);
  EXPECT_EQ(rush->GetRelevantCost(), &rush->Costs[1]);
  ledger->SetResource(R("RT_Gold"), 0);
  EXPECT_EQ(rush->GetRelevantCost(), &rush->Costs[1]);  // neither: the last
  // Both options are now affordable, and the earlier one wins.
  ledger->SetResource(R("RT_Gems"), 100);
  ledger->SetResource(R("RT_Gold"), 1000);
  EXPECT_EQ(rush->GetRelevantCost(), &rush->Costs[0]);
  // The option naming a missing resource is dropped whole: never sold for one gem.
  const auto* broken = Assets().Get<MultiResourceCost>("MC_Broken");
  ASSERT_EQ(broken->Costs.size(), 1u);
  EXPECT_EQ(broken->Costs[0].Cost[0].Type, R("RT_Gold"));
}

// The pool has no Rolls, which gives one entry per roll. With weights 3 and 1, about 3000 of the
// 4000 rolls should be gold and 1000 gems. The tolerance of 0.4 is roughly three and a half
// standard deviations of that ratio, so fewer rolls would need a wider one.
TEST_F(LootTest, OneRollPicksByWeight) {
  std::map<ResourceType*, int> seen;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    auto rolled = LootManager::RollLoot(Pool("LP_Weighted"));
    ASSERT_TRUE(rolled);
    ASSERT_EQ(rolled->size(), 1u);
    ++seen[Res((*rolled)[0]).Type];
  }
  const double ratio = static_cast<double>(seen[R("RT_Gold")]) / seen[R("RT_Gems")];
  EXPECT_NEAR(ratio, 3.0, 0.4);
}

// Guaranteed entries come first, in authored order, and count against the roll total. LP_TwoSure
// has one roll but still pays both of its guaranteed entries; LP_OneSure has three rolls, so 3 - 1
// = 2 remain for weighted picks, and gems are the sole candidate.
TEST_F(LootTest, GuaranteedEntriesUseUpRollsFirst) {
  for (int i = 0; i < 50; ++i) {
    auto two = LootManager::RollLoot(Pool("LP_TwoSure"));
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);  // both guaranteed, no weighted pick
    EXPECT_EQ(Res((*two)[0]).Type, R("RT_Gold"));
    EXPECT_EQ(Res((*two)[1]).Type, R("RT_Gems"));
    auto one = LootManager::RollLoot(Pool("LP_OneSure"));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 3u);  // the guaranteed one plus two picks, never the guaranteed again
    EXPECT_EQ(Res((*one)[0]).Type, R("RT_Gold"));
    EXPECT_EQ(Res((*one)[1]).Type, R("RT_Gems"));
    EXPECT_EQ(Res((*one)[2]).Type, R("RT_Gems"));
  }
}

// The maps collect the distinct outcomes of 400 rounds. An entry draws its amount anew on each
// GetLoot call, so the same gems entry yields 1, 2 or 3.
TEST_F(LootTest, RollCountComesFromTheRangeAndEntryAmountsFromMinToMax) {
  std::map<size_t, int> counts;
  std::map<double, int> amounts;
  for (int i = 0; i < 400; ++i) {
    counts[LootManager::RollLoot(Pool("LP_OneOrTwo"))->size()]++;
    LootEntry* gems = Pool("LP_OneSure")->Entries[1];
    amounts[Res(gems).Amount]++;
    EXPECT_EQ(Res(Pool("LP_OneSure")->Entries[0]).Amount, 5);
  }
  // The size has to be checked before the lookups below, because operator[] would insert a missing
  // key. The map is ordered by key, so its first and last keys are the smallest and largest
  // amounts.
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
  EXPECT_EQ(amounts.size(), 3u);
  EXPECT_EQ(amounts.begin()->first, 1);
  EXPECT_EQ(amounts.rbegin()->first, 3);
}

// Each of the two outer rolls passes through LP_Middle into LP_Inner and comes back with one
// weighted entry. The inner pool's 9 rolls and its guaranteed 7 RT_ChestA play no part.
TEST_F(LootTest, NestedPoolsPickOnceAndNeverTheirGuaranteedEntries) {
  for (int i = 0; i < 50; ++i) {
    auto rolled = LootManager::RollLoot(Pool("LP_Outer"));
    ASSERT_TRUE(rolled);
    ASSERT_EQ(rolled->size(), 2u);  // the outer pool's rolls, not the inner pool's
    for (LootEntry* e : *rolled) {
      const ResourceData r = Res(e);
      EXPECT_EQ(r.Type, R("RT_ChestB"));
      EXPECT_EQ(r.Amount, 2);
      EXPECT_EQ(r.TempID, "RT_ChestB");
    }
  }
}

// The roll still succeeds with one entry, but that entry's loot is std::monostate. Code that reads
// rolled loot therefore has to handle an entry that carries nothing.
TEST_F(LootTest, APoolInsideItselfEndsWithAWarningInsteadOfHanging) {
  LogCapture log;
  auto rolled = LootManager::RollLoot(Pool("LP_Self"));
  ASSERT_TRUE(rolled);
  ASSERT_EQ(rolled->size(), 1u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>((*rolled)[0]->GetLoot()));
  EXPECT_TRUE(log.Contains("nests too deep"));
}

// Four entries are skipped: a missing resource, a missing pool, an unknown kind and a name that
// matches no entry. Their weights of 100 must vanish with them, leaving the gems entry of weight 1
// to win every roll.
TEST_F(LootTest, BrokenEntriesAreLeftOutWithWarnings) {
  int skipped = 0;
  for (auto& l : loadWarnings)
    if (l.text.find("LP_Broken") != std::string::npos && l.text.find("Skipping") != std::string::npos) ++skipped;
  EXPECT_EQ(skipped, 4);
  LootPool* pool = Pool("LP_Broken");
  ASSERT_EQ(pool->Entries.size(), 1u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Res((*LootManager::RollLoot(pool))[0]).Amount, 2);
  // A pool without entries and a null pool both give a result that tests false, so callers check
  // it before dereferencing.
  EXPECT_FALSE(LootManager::RollLoot(Pool("LP_Empty")));
  EXPECT_FALSE(LootManager::RollLoot(nullptr));
}

TEST_F(LootTest, RollEntriesIgnoresTheRollsRangeAndClonesAreIndependent) {
  auto rolled = Pool("LP_OneSure")->RollEntries(1);  // the guaranteed entry takes the one roll
  ASSERT_EQ(rolled.size(), 1u);
  EXPECT_EQ(Res(rolled[0]).Type, R("RT_Gold"));
  // Four results from a pool of two entries mean that a weighted entry can be picked more than
  // once.
  EXPECT_EQ(Pool("LP_Weighted")->RollEntries(4).size(), 4u);
  // The pool's entries are shared assets, so a caller that wants other amounts changes a clone.
  // The cast below is valid because this entry was authored as a LootEntryResource.
  auto copy = Pool("LP_Weighted")->Entries[0]->Clone();
  static_cast<LootEntryResource*>(copy.get())->Min = 50;
  static_cast<LootEntryResource*>(copy.get())->Max = 50;
  EXPECT_EQ(Res(copy.get()).Amount, 50);
  EXPECT_EQ(Res(Pool("LP_Weighted")->Entries[0]).Amount, 1);
}

// The list order decides, and RT_ChestB is authored before RT_ChestA. CheckLoot only looks:
// repeated calls with a single chest held keep returning it, so opening must consume the chest
// separately.
TEST_F(LootTest, CheckLootOpensTheFirstHeldChestKind) {
  auto* gacha = CreateNode("Gacha")->AddComponent<GachaManager>(Assets().Get<GachaSettings>("GachaManager"));
  ASSERT_EQ(gacha->LootInfos.size(), 2u);  // the kind with a missing chest is left out
  EXPECT_EQ(gacha->CheckLoot(), nullptr);
  ledger->SetResource(R("RT_ChestA"), 1);
  ASSERT_NE(gacha->CheckLoot(), nullptr);
  EXPECT_EQ(gacha->CheckLoot()->LootPoolPtr, Pool("LP_OneSure"));
  EXPECT_EQ(gacha->CheckLoot()->CountTowardsStatistics, 2);
  ledger->SetResource(R("RT_ChestB"), 1);  // earlier in the list: opened first
  EXPECT_EQ(gacha->CheckLoot()->RT_Resource, R("RT_ChestB"));
  // 0.6 would round up to 1, so the check has to compare the held amount unrounded.
  ledger->SetResource(R("RT_ChestB"), 0.6);  // less than a whole chest
  EXPECT_EQ(gacha->CheckLoot()->RT_Resource, R("RT_ChestA"));
}

}  // namespace
}  // namespace ev
