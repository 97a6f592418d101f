#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "engine/log.h"

namespace ev {
namespace {

using Stats = StatisticManager::StatisticTypes;

// RT_Gold has three multiplier stats, RT_Ore a combo without any, and RT_Gems no combo, which
// covers the three ways a multiplier is looked up. The scroller types differ so that each
// announcement path has a resource.
constexpr const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold", "ScrollerType": "RIGHT"},
  {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems", "ScrollerType": "SCREEN"},
  {"kind": "ResourceType", "name": "RT_Wave", "Name": "Wave", "ScrollerType": "NONE"},
  {"kind": "ResourceType", "name": "RT_Ore", "Name": "Ore", "ScrollerType": "LEFT"},
  {"kind": "ResourceTypeHeroToken", "name": "RT_Token", "Name": "Tokens", "HeroID": "H_ONE"},
  {"kind": "StatType", "name": "ST_GainA"},
  {"kind": "StatType", "name": "ST_GainB"},
  {"kind": "ConditionalStatType", "name": "ST_OnlySometimes"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager",
   "RT_HardCurrency": "RT_Gems", "RT_SoftCurrency": "RT_Gold",
   "StartingResources": [{"Type": "RT_Wave", "Amount": 1}, {"Type": "RT_Gold", "Amount": 50}],
   "MultiplierCombos": [{"Resource": "RT_Gold", "Stats": ["ST_GainA", "ST_GainB", "ST_OnlySometimes"]},
                        {"Resource": "RT_Ore", "Stats": []}]}
])";

class LedgerTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kAssets);
    MakeLedger();
  }
  void TearDown() override {
    subs.clear();  // before the assets that own the events go
    EconomyFixture::TearDown();
  }
  // Counts the update events of one resource.
  void Watch(const std::string& name) {
    // The subscription is stored because the event should keep calling for the whole test. The
    // name is captured by value, since the parameter is gone by the time the event fires.
    subs.emplace_back(R(name)->OnResourceUpdated, [this, name](ResourceType*) { ++updates[name]; });
  }
  // An entry appears on the first event, so empty() means that no watched resource was updated.
  // Reading with operator[] also inserts, so check empty() first.
  std::map<std::string, int> updates;
  std::vector<Subscription> subs;
};

// The ledger lists resources in the order they were granted. RT_Gems has no entry at all, which is
// different from holding 0.
TEST_F(LedgerTest, NewPlayerGetsTheStartingResourcesAndNothingElse) {
  ASSERT_EQ(ledger->SaveWrapper.AvailableResources.size(), 2u);
  EXPECT_EQ(ledger->SaveWrapper.AvailableResources[0].TempID, "RT_Wave");
  EXPECT_EQ(Amount("RT_Wave"), 1);
  EXPECT_EQ(Amount("RT_Gold"), 50);
  EXPECT_FALSE(ledger->HasResource(R("RT_Gems")));
  EXPECT_EQ(ledger->RT_HardCurrency, R("RT_Gems"));
  EXPECT_EQ(ResourceManager::Ins(), ledger);
}

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The rule also holds for negative
// amounts and at 1e12, where a double can still represent the half.
TEST_F(LedgerTest, AdditionsRoundHalvesToEven) {
  struct Case {
    double add;
    double expected;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.4, 0}, {1.6, 2}, {-0.5, 0}, {1e12 + 0.5, 1e12}};
  for (const Case& c : cases) {
    // Each row starts from 0, so the held amount afterwards is the rounded addition alone.
    ledger->SetResource(R("RT_Gems"), 0);
    ledger->AddResource(R("RT_Gems"), c.add, true, false, false);
    EXPECT_EQ(Amount("RT_Gems"), c.expected) << c.add;
  }
}

// The statistic is a net figure: 10 - 3 + 5 = 12, so a negative addition lowers it. The third call
// changes amount and statistic but raises no event, which leaves two updates.
TEST_F(LedgerTest, AddCountsTheEarnedStatisticWithItsSignAndRaisesTheUpdate) {
  Watch("RT_Gems");
  ledger->AddResource(R("RT_Gems"), 10, true, false, false);
  ledger->AddResource(R("RT_Gems"), -3, true, false, false);
  ledger->AddResource(R("RT_Gems"), 5, false, false, false);  // no event asked
  EXPECT_EQ(Amount("RT_Gems"), 12);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Gems"), 12);
  EXPECT_EQ(updates["RT_Gems"], 2);
  EXPECT_FALSE(ledger->AddResource(nullptr, 5));
}

// The right-hand list receives the asset name and the amount, while the screen text is built from
// the display name with an explicit sign. The skip for zero looks at the rounded amount, so 0.4 is
// not announced.
TEST_F(LedgerTest, AnnouncementsFollowTheScrollerTypeAndSkipZero) {
  test::RecordingScroller scroller;
  Watch("RT_Gold");
  ledger->AddResource(R("RT_Gold"), 0.4, true, false, false);  // rounds to 0: no announcement, still an update
  ledger->AddResource(R("RT_Gold"), 7, true, false, false);
  ledger->AddResource(R("RT_Ore"), 3, true, false, false);    // LEFT goes to the right-hand list too
  ledger->AddResource(R("RT_Gems"), 12, true, false, false);
  ledger->AddResource(R("RT_Gems"), -4, true, false, false);
  ledger->AddResource(R("RT_Wave"), 1, true, false, false);  // NONE
  EXPECT_EQ(updates["RT_Gold"], 2);
  ASSERT_EQ(scroller.right.size(), 2u);
  EXPECT_EQ(scroller.right[0], (std::pair<std::string, double>{"RT_Gold", 7}));
  EXPECT_EQ(scroller.right[1], (std::pair<std::string, double>{"RT_Ore", 3}));
  EXPECT_EQ(scroller.screen, (std::vector<std::string>{"+12 Gems", "-4 Gems"}));
}

// Zero and negative stats are left out of the product rather than multiplied in, so 1.5 with 0
// stays 1.5 and -2 alone gives 1. A positive stat below 1 still counts and lowers the gain. Every
// row sets all three stats, so nothing carries over from the row before.
TEST_F(LedgerTest, MultiplierIsTheProductOfPositiveStatsOnly) {
  test::FakePlayerStats stats;
  struct Case {
    float a, b, conditional;
    float expected;
  } cases[] = {{1.5f, 0, 0, 1.5f}, {0, 0, 0, 1}, {-2, 0, 0, 1}, {1.5f, 2, 0, 3}, {0.5f, 0, 0, 0.5f},
               {1.5f, 0, 10, 1.5f}};  // the conditional stat's requirement is never met here
  for (const Case& c : cases) {
    stats.values[ST("ST_GainA")] = c.a;
    stats.values[ST("ST_GainB")] = c.b;
    stats.values[ST("ST_OnlySometimes")] = c.conditional;
    EXPECT_FLOAT_EQ(ledger->GetResourceMultiplier(R("RT_Gold")), c.expected) << c.a << " " << c.b;
  }
  EXPECT_EQ(ledger->GetResourceMultiplier(R("RT_Ore")), 1);   // combo without stats
  EXPECT_EQ(ledger->GetResourceMultiplier(R("RT_Gems")), 1);  // no combo
}

// Multiplier combos compare pointers, but ledger entries are found by name. A second object named
// RT_Gold therefore reaches the same 50 gold and gets no bonus.
TEST_F(LedgerTest, MultiplierMatchesTheAssetItselfNotItsName) {
  test::FakePlayerStats stats;
  stats.values[ST("ST_GainA")] = 2;
  ResourceType lookalike;
  lookalike.name = "RT_Gold";
  EXPECT_EQ(ledger->GetResourceMultiplier(&lookalike), 1);
  // ...while the ledger entry is shared by name
  EXPECT_EQ(ledger->GetResource(&lookalike)->Amount, 50);
}

TEST_F(LedgerTest, DoublingAppliesTheMultiplierBeforeRoundingAndGainedEventGetsTheRawAmount) {
  test::FakePlayerStats stats;
  stats.values[ST("ST_GainA")] = 1.5f;
  std::vector<std::pair<std::string, double>> gained;
  // The event is static and outlives the test, so the subscription has to be local. It is declared
  // after the vector it writes to and is therefore destroyed first.
  Subscription sub(ResourceManager::OnGainedResource(),
                   [&](ResourceType* t, double a) { gained.push_back({t->name, a}); });
  // Gold is worth 5 × 1.5 = 7.5, rounded to 8; rounding first would give the same base but leave
  // 7.5 in the ledger. The null entry is skipped without stopping the rest, and gems have no
  // combo. Listeners are told 5, not 8.
  ledger->AddResources({ResourceData(R("RT_Gold"), 5), ResourceData(nullptr, 3), ResourceData(R("RT_Gems"), 2)});
  EXPECT_EQ(Amount("RT_Gold"), 50 + 8);  // 7.5 -> 8
  EXPECT_EQ(Amount("RT_Gems"), 2);
  EXPECT_EQ(gained, (std::vector<std::pair<std::string, double>>{{"RT_Gold", 5}, {"RT_Gems", 2}}));
  ledger->AddResource(R("RT_Gold"), 5, true, false, false);  // no doubling
  EXPECT_EQ(Amount("RT_Gold"), 63);
  // The multiplier scales negative amounts too: -4 × 1.5 = -6, and 63 - 6 = 57.
  ledger->AddResource(R("RT_Gold"), -4, true, false, true);  // a spend through the multiplier
  EXPECT_EQ(Amount("RT_Gold"), 57);
}

// The default applies only when the entry is created, so the later 99 is ignored. The returned
// pointer is written through after other entries are added, which means the container behind the
// ledger must not move its elements when it grows.
TEST_F(LedgerTest, GetResourceCreatesWithTheDefaultOnce) {
  ResourceData* e = ledger->GetResource(R("RT_Gems"), 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Amount, 1);
  EXPECT_EQ(ledger->GetResource(R("RT_Gems"), 99)->Amount, 1);
  e->Amount = 4;  // callers write through the entry; it stays valid while others are appended
  ledger->GetResource(R("RT_Ore"));
  ledger->GetResource(R("RT_Token"));
  EXPECT_EQ(e->Amount, 4);
  EXPECT_EQ(ledger->GetResource(nullptr), nullptr);
  EXPECT_EQ(ledger->PeekResource(R("RT_Ore"))->Amount, 0);
}

// Rounding applies to the requirement and follows the same half-to-even rule: 9.5 asks for 10, so
// 9 is too little, but 8.5 asks for 8. Without rounding, 8 does not cover 8.5.
TEST_F(LedgerTest, HasResourceRoundsTheRequirementWhenAsked) {
  ledger->SetResource(R("RT_Gems"), 10);
  EXPECT_TRUE(ledger->HasResource(R("RT_Gems"), 9.5, true));
  ledger->SetResource(R("RT_Gems"), 9);
  EXPECT_FALSE(ledger->HasResource(R("RT_Gems"), 9.5, true));  // 9.5 needs 10
  ledger->SetResource(R("RT_Gems"), 8);
  EXPECT_TRUE(ledger->HasResource(R("RT_Gems"), 8.5, true));  // 8.5 needs 8
  EXPECT_FALSE(ledger->HasResource(R("RT_Gems"), 8.5, false));
  ledger->SetResource(R("RT_Gems"), 9.6);
  EXPECT_TRUE(ledger->HasResource(R("RT_Gems"), 9.6, false));
  // A missing entry fails even a requirement of 0, while an empty cost list is always met.
  EXPECT_FALSE(ledger->HasResource(R("RT_Ore"), 0, true));  // no entry, no resource
  EXPECT_FALSE(ledger->HasResource(nullptr, 0, true));
  EXPECT_TRUE(ledger->HasResources({}, true));
}

// Each failing cost lists the affordable 10 gold first, so a version that paid while still
// checking would leave gold below 50. The reasons for refusal are too few gems, an amount of 0 for
// a resource without an entry, and a null type.
TEST_F(LedgerTest, ConsumeIsAllOrNothing) {
  ledger->SetResource(R("RT_Gems"), 5);
  Watch("RT_Gold");
  Watch("RT_Gems");
  EXPECT_FALSE(ledger->ConsumeResources({ResourceData(R("RT_Gold"), 10), ResourceData(R("RT_Gems"), 6)}, true));
  EXPECT_FALSE(ledger->ConsumeResources({ResourceData(R("RT_Gold"), 10), ResourceData(R("RT_Ore"), 0)}, true));
  EXPECT_FALSE(ledger->ConsumeResources({ResourceData(R("RT_Gold"), 10), ResourceData(nullptr, 1)}, true));
  EXPECT_EQ(Amount("RT_Gold"), 50);
  EXPECT_EQ(Amount("RT_Gems"), 5);
  EXPECT_TRUE(updates.empty());
  // Success raises one event per resource paid.
  EXPECT_TRUE(ledger->ConsumeResources({ResourceData(R("RT_Gold"), 10.5), ResourceData(R("RT_Gems"), 5)}, true));
  EXPECT_EQ(Amount("RT_Gold"), 40);  // 10.5 rounds to 10
  EXPECT_EQ(Amount("RT_Gems"), 0);
  EXPECT_EQ(updates["RT_Gold"], 1);
  EXPECT_EQ(updates["RT_Gems"], 1);
}

TEST_F(LedgerTest, ARepeatedResourceInOneCostMustBeCoveredAsASum) {
  // 30 + 30 of 40 held: each entry alone would pass, together they cannot be paid.
  const std::vector<ResourceData> cost{ResourceData(R("RT_Gold"), 30), ResourceData(R("RT_Gold"), 30)};
  // 40 covers one entry of 30 but not the sum of 60, so nothing is taken. Exactly 60 is enough and
  // leaves 0.
  ledger->SetResource(R("RT_Gold"), 40);
  EXPECT_FALSE(ledger->HasResources(cost, true));
  EXPECT_FALSE(ledger->ConsumeResources(cost, true));
  EXPECT_EQ(Amount("RT_Gold"), 40);
  ledger->SetResource(R("RT_Gold"), 60);
  EXPECT_TRUE(ledger->ConsumeResources(cost, true));
  EXPECT_EQ(Amount("RT_Gold"), 0);
}

// This path drops the fraction, so 9.9 takes 9 and leaves 50 - 9 = 41. ConsumeResources rounds its
// amounts instead, so the two are not interchangeable for fractional costs.
TEST_F(LedgerTest, ConsumeOneTruncatesTheAmountAndChecksRounded) {
  EXPECT_TRUE(ledger->ConsumeResource(ResourceData(R("RT_Gold"), 9.9)));  // 9
  EXPECT_EQ(Amount("RT_Gold"), 41);
  EXPECT_FALSE(ledger->ConsumeResource(R("RT_Gold"), 42));
  EXPECT_EQ(Amount("RT_Gold"), 41);
  EXPECT_FALSE(ledger->ConsumeResource(R("RT_Gems"), 0));  // no entry
}

// Setting the held 50 again returns early: no event, and the statistic keeps its 123. A real
// change with both flags on overwrites the statistic with 7 instead of adding to it, and with both
// off it touches neither event nor statistic.
TEST_F(LedgerTest, SetResourceWithTheHeldValueDoesNothing) {
  Watch("RT_Gold");
  StatisticManager::SetStatistic(Stats::EARNED, "RT_Gold", 123);
  ledger->SetResource(R("RT_Gold"), 50, true, true);
  EXPECT_TRUE(updates.empty());
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Gold"), 123);
  ledger->SetResource(R("RT_Gold"), 7, true, true);
  EXPECT_EQ(updates["RT_Gold"], 1);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Gold"), 7);
  ledger->SetResource(R("RT_Gold"), 8, false, false);
  EXPECT_EQ(updates["RT_Gold"], 1);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Gold"), 7);
  EXPECT_EQ(ledger->SetResource(nullptr, 3), nullptr);
}

// A store that remembers the order of its writes.
class OrderedStore : public MemoryPreferenceStore {
 public:
  std::vector<std::string> writes;
  // The key is noted and the write then passed on, so the store still works for loading the record
  // back.
  void Set(const std::string& key, const Value& value) override {
    writes.push_back(key);
    MemoryPreferenceStore::Set(key, value);
  }
};

// The new ledger must start from the empty store, so the scene, the save state and the statistics
// are all dropped first. Starting resources come first in the record, followed by the token and
// the gems in the order they were added.
TEST_F(LedgerTest, SaveWritesStatisticsFirstThenTheLedgerInFirstTouchedOrder) {
  OrderedStore store;
  PreferenceStore::SetCurrent(&store);
  DestroyScene();
  SaveManager::ResetState();
  StatisticManager::Unload();
  MakeLedger();
  ledger->AddResource(R("RT_Token"), 3);
  ledger->AddResource(R("RT_Gems"), 2);
  SaveManager::RequestSave();
  ASSERT_GE(store.writes.size(), 2u);
  EXPECT_EQ(store.writes[0], "save_statistics");
  EXPECT_EQ(store.writes[1], "save_resources");
  auto record = SaveManager::LoadJson("resources");
  ASSERT_TRUE(record);
  std::vector<std::string> ids;
  for (auto& e : (*record)["AvailableResources"]) ids.push_back(e["TempID"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"RT_Wave", "RT_Gold", "RT_Token", "RT_Gems"}));
  // The store is a local variable, so the scene that uses it is taken down and the fixture's store
  // put back before it goes out of scope.
  DestroyScene();
  PreferenceStore::SetCurrent(&Prefs());
}

// 50 + 25 = 75 shows the starting gold was not granted again. The earned statistic is 25, so
// starting resources do not count as earned. Research is left out of the restart because these
// assets have no settings for it.
TEST_F(LedgerTest, ARestartKeepsAmountsAndDoesNotRepeatStartingResources) {
  ledger->AddResource(R("RT_Gold"), 25);
  ledger->SetResource(R("RT_Wave"), 7);
  Restart(false);
  EXPECT_EQ(Amount("RT_Gold"), 75);
  EXPECT_EQ(Amount("RT_Wave"), 7);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_Gold"), 25);
}

// Entries are matched by TempID, so the meaningless Type of the first one does no harm. Of two
// entries with the same id the first wins, which gives 12 gold and not 3 or 15.
TEST_F(LedgerTest, StoredEntriesOfRemovedResourcesLeaveTheLedgerButKeepTheirAmount) {
  StoreRecord("resources", R"({"AvailableResources": [
      {"Type": "x", "Amount": 12, "TempID": "RT_Gold"},
      {"Amount": 40, "TempID": "RT_Retired"},
      {"Amount": 5, "TempID": ""},
      {"Amount": "lots", "TempID": "RT_Gems"},
      {"Amount": 3, "TempID": "RT_Gold"}]})");
  DestroyScene();
  LogCapture log;
  MakeLedger();
  EXPECT_TRUE(log.Contains("Couldn't find resource with ID: RT_Retired"));
  EXPECT_TRUE(log.Contains("field AvailableResources[3] (RT_Gems).Amount is a text, not a number"));
  EXPECT_TRUE(log.Contains("field AvailableResources[4] (RT_Gold).TempID repeats an earlier entry"));
  EXPECT_TRUE(Prefs().HasKey("save_resources_corrupt")) << "what was left out is kept aside";
  // A record that loads counts as an existing player even if most of it is dropped, so RT_Wave is
  // not granted.
  ASSERT_EQ(ledger->SaveWrapper.AvailableResources.size(), 1u);  // starting resources not applied
  EXPECT_EQ(Amount("RT_Gold"), 12);
  EXPECT_FALSE(ledger->HasResource(R("RT_Wave")));

  // The retired amount goes back into the record, so putting the resource back into the
  // content brings the amount back; the damaged entries live on in the copy only.
  SaveManager::RequestSave();
  auto record = SaveManager::LoadJson("resources");
  ASSERT_TRUE(record);
  bool kept = false;
  for (auto& e : (*record)["AvailableResources"])
    if (e["TempID"] == "RT_Retired") kept = e["Amount"] == 40;
  EXPECT_TRUE(kept);
  // The two entries are the gold and the retired resource.
  EXPECT_EQ((*record)["AvailableResources"].size(), 2u);

  // Once the type exists again, the restart saves and reloads the record, and the stored 40
  // becomes an ordinary ledger entry.
  AddAssets(R"({"kind": "ResourceType", "name": "RT_Retired"})");
  Restart(false);
  EXPECT_EQ(Amount("RT_Retired"), 40);
}

// With no usable record the player is treated as new and gets the starting 50 gold. The original
// text is copied unchanged to its own key, so a later save cannot destroy it.
TEST_F(LedgerTest, AnUnreadableRecordStartsFreshAndIsKeptAside) {
  Prefs().SetString("save_resources", "not json at all");
  DestroyScene();
  LogCapture log;
  MakeLedger();
  EXPECT_GE(log.WarningsAndErrors(), 1);
  EXPECT_EQ(Prefs().GetString("save_resources_corrupt"), "not json at all");
  EXPECT_EQ(Amount("RT_Gold"), 50);
}

// With averaging on, the range 2 to 4 gives 3, and growth adds 3 × 0.5 × 10 = 15, for 18 in all. A
// modifier of 0 adds nothing. With averaging off the amount is a random whole number, both ends
// included.
TEST_F(LedgerTest, ScaleResourceAveragesAndGrowsWithTheModifier) {
  ScaledResourceData drop;
  drop.Type = R("RT_Gold");
  drop.TempID = "RT_Gold";
  drop.AmountRange = {2, 4};
  drop.Multiplier = 0.5f;
  EXPECT_EQ(ledger->ScaleResource(drop, 10, true).Amount, 18);  // 3 + 15
  drop.AmountRange = {3, 4};                                     // average 3.5 rounds to 4
  EXPECT_EQ(ledger->ScaleResource(drop, 0, true).Amount, 4);
  drop.AmountRange = {1, 3};
  for (int i = 0; i < 50; ++i) {
    const double a = ledger->ScaleResource(drop, 0, false).Amount;
    EXPECT_TRUE(a == 1 || a == 2 || a == 3) << a;
  }
}

// DropChance is a percentage, so 100 always pays and 0 never does. A failed roll is missing from
// the returned list and creates no ledger entry. Twenty rounds of 5 gems make the 100 checked
// below.
TEST_F(LedgerTest, ScaleResourcesRollsTheDropChanceAndAddsWhenAsked) {
  ScaledResourceData always, never;
  always.Type = R("RT_Gems");
  always.AmountRange = {5, 5};
  always.DropChance = 100;
  never = always;
  never.Type = R("RT_Ore");
  never.DropChance = 0;
  for (int i = 0; i < 20; ++i) {
    auto paid = ledger->ScaleResources({never, always}, 1, true);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].Type, R("RT_Gems"));
  }
  EXPECT_EQ(Amount("RT_Gems"), 100);
  EXPECT_FALSE(ledger->HasResource(R("RT_Ore")));
  // With the last flag off the caller still receives the rolled amounts, but the ledger stays at
  // 100.
  auto notAdded = ledger->ScaleResources({always}, 1, false);
  EXPECT_EQ(notAdded.size(), 1u);
  EXPECT_EQ(Amount("RT_Gems"), 100);
}

// The token is requested by its derived type, since HeroID is read from that type and not from
// ResourceType.
TEST_F(LedgerTest, HeroTokenCarriesItsHero) {
  auto* token = Assets().Get<ResourceTypeHeroToken>("RT_Token");
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->HeroID, "H_ONE");
}

}  // namespace
}  // namespace ev
