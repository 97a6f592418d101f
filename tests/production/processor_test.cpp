/*
 * Tests the stations that turn input resources into output through a queue of timed runs. Each
 * station is built from a JSON prefab made on the spot, then fed by setting ledger amounts and
 * queued singly or in batches. Inputs are charged when a run is accepted; output and experience
 * arrive when it completes, or on collection for a manual station. Stations with Duration 0 finish
 * without a step, which lets several tests read the payout straight after queueing.
 */
#include <gtest/gtest.h>

#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "production/crafting_processor.h"
#include "production/production_fixture.h"
#include "production/refinery.h"

namespace ev::test {

namespace {
const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Ore"},
  {"kind": "ResourceType", "name": "RT_Tin"},
  {"kind": "ResourceType", "name": "RT_Ingot"},
  {"kind": "ResourceType", "name": "RT_Slag"},
  {"kind": "ResourceType", "name": "RT_CraftEXP"},
  {"kind": "ResourceType", "name": "RT_CraftLevel"},
  {"kind": "ResourceType", "name": "RT_CraftPrestige"},
  {"kind": "SkillType", "name": "SKT_Craft", "RT_EXP": "RT_CraftEXP", "RT_Level": "RT_CraftLevel",
   "RT_PrestigeLevel": "RT_CraftPrestige"}
])";

// Holds one ledger shared by every station a test makes, so tests that loop over cases set the
// amounts afresh for each.
class ProcessorTest : public ProductionFixture {
 protected:
  void SetUp() override {
    ProductionFixture::SetUp();
    AddAssets(kAssets);
    Keeper();
    ledger = CreateNode("Ledger")->AddComponent<ResourceManager>();
  }
  ResourceType* RT(const std::string& n) { return Assets().Get<ResourceType>(n); }
  double Amount(const std::string& n) { return ledger->GetAmount(RT(n)); }
  // Sets the amount, it does not add to it: Give(n, 0) empties a resource.
  void Give(const std::string& n, double a) { ledger->SetResource(RT(n), a); }

  // A station from a prefab with the given component and fields.
  template <class T>
  T* Make(const std::string& type, nlohmann::json fields) {
    // fields is taken by value, so these additions do not reach the caller's object.
    fields["type"] = type;
    fields["RT_CraftingExperience"] = "RT_CraftEXP";
    fields["ST_RefineryQueue"] = "ST_RefineryQueue";
    fields["ST_RefineryOutput"] = "ST_RefineryOutput";
    // The braces around fields make components an array with one entry. The counter gives each
    // prefab its own name, so the lookup below finds the one just added.
    nlohmann::json prefab = {{"kind", "Prefab"}, {"name", "P_" + std::to_string(++made)}, {"components", {fields}}};
    AddAssets(prefab.dump());
    Node* n = GetScene().Instantiate(*Assets().Get<Prefab>(prefab["name"].get<std::string>()));
    return n->GetComponent<T>();
  }
  // The default recipe turns 2 ore into 1 ingot in 10 seconds.
  Refinery* MakeRefinery(nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json f = {{"TypeID", "REF"},
                        {"Duration", 10},
                        {"ResourceInput", {{{"Type", "RT_Ore"}, {"Amount", 2}}}},
                        {"ResourceOutput", {{{"Type", "RT_Ingot"}, {"Amount", 1}}}}};
    // Replaces whole top-level keys: an extra ResourceInput takes the place of the default list
    // and is not merged with it.
    f.update(extra);
    return Make<Refinery>("Refinery", f);
  }

  ResourceManager* ledger = nullptr;
  // Also used by tests to build a TypeID. They read it before Make raises it, which still gives
  // each station in a loop a different ID.
  int made = 0;
};

struct LimitCase {
  int maxEntries;
  float queueStat;
  int accepted;  // runs accepted one by one before the first refusal (inputs for 50)
};
// ore is what the ledger holds after the queued runs have been paid for.
struct MaxCountCase {
  int maxEntries;
  int queued;
  double ore;
  int expected;
};
}  // namespace

// The stat adds whole places to MaxAllowedEntries: 3 + 1.9 gives 4. A total of 0 still takes one
// run, and -1 means no limit, so only the 50 ore stop it, at 25 runs of 2. No time is stepped, so
// no place is freed during the loop.
TEST_F(ProcessorTest, QueueLimitIsTheStatCutToAnIntegerWhereverItIsChecked) {
  for (const LimitCase c : {LimitCase{3, 1, 4}, LimitCase{3, 1.9f, 4}, LimitCase{0, 0, 1}, LimitCase{-1, 0, 25}}) {
    SetStat("ST_RefineryQueue", c.queueStat);
    Give("RT_Ore", 50);
    Refinery* r = MakeRefinery({{"TypeID", "L" + std::to_string(made)}, {"MaxAllowedEntries", c.maxEntries}});
    int accepted = 0;
    while (r->QueueEntry()) ++accepted;
    EXPECT_EQ(accepted, c.accepted) << "limit " << c.maxEntries << " stat " << c.queueStat;
    EXPECT_EQ(Amount("RT_Ore"), 50 - 2 * accepted) << "each accepted run is paid, refused ones are not";
  }
}

// The answer is the smaller of the free places and the runs the ore covers, rounded down: limit 5
// with 2 queued leaves 3, and 7 ore pay for 3. With 3 queued over a limit of 2 it is 0, not -1.
TEST_F(ProcessorTest, MaxCountTakesTheFreePlacesAndWhatTheInputsPayFor) {
  for (const MaxCountCase c : {MaxCountCase{5, 0, 100, 5}, MaxCountCase{5, 2, 100, 3}, MaxCountCase{5, 0, 7, 3},
                               MaxCountCase{-1, 3, 9, 4}, MaxCountCase{2, 3, 100, 0}, MaxCountCase{5, 0, 1, 0}}) {
    // The limit starts at 50 so the queue can be filled first; lowering it afterwards is how the
    // case with more queued than allowed comes about.
    Refinery* r = MakeRefinery({{"TypeID", "M" + std::to_string(made)}, {"MaxAllowedEntries", 50}});
    Give("RT_Ore", 2 * c.queued);
    for (int i = 0; i < c.queued; ++i) ASSERT_TRUE(r->QueueEntry());
    r->MaxAllowedEntries = c.maxEntries;
    Give("RT_Ore", c.ore);
    EXPECT_EQ(r->MaxCount(), c.expected) << "limit " << c.maxEntries << " queued " << c.queued << " ore " << c.ore;
  }
}

// Of the 5 runs asked for, 7 ore pay for 3 and leave 1. The runs follow one another, 10 seconds
// each, so 31 seconds cover all three.
TEST_F(ProcessorTest, ABatchQueuesWhatCanBePaidAndChargesEachRun) {
  Refinery* r = MakeRefinery();
  Give("RT_Ore", 7);
  EXPECT_EQ(r->QueueEntries(5), 3);
  EXPECT_EQ(r->QueueLength(), 3);
  EXPECT_EQ(Amount("RT_Ore"), 1);
  StepSeconds(31);
  EXPECT_EQ(Amount("RT_Ingot"), 3);
  EXPECT_EQ(Amount("RT_CraftEXP"), 3);
}

// At chance 0.5 about 200 of the 400 runs succeed, with a standard deviation of 10, so the band
// from 160 to 240 is four deviations to each side. The fixed seed makes the draws repeatable.
TEST_F(ProcessorTest, SuccessChanceDecidesThePayoutButExperienceComesForEveryRun) {
  struct Case {
    float chance;
    double low, high;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 400, 400}, Case{0.5f, 160, 240}}) {
    Random::InitState(7);
    Refinery* r = MakeRefinery({{"TypeID", "S" + std::to_string(made)}, {"SuccessChance", c.chance}, {"Duration", 0}});
    Give("RT_Ingot", 0);
    Give("RT_CraftEXP", 0);
    Give("RT_Ore", 800);
    EXPECT_EQ(r->QueueEntries(400), 400);
    EXPECT_GE(Amount("RT_Ingot"), c.low) << "chance " << c.chance;
    EXPECT_LE(Amount("RT_Ingot"), c.high) << "chance " << c.chance;
    EXPECT_EQ(Amount("RT_CraftEXP"), 400);
  }
}

// The bonus of 2 goes to each entry in full and is not shared out: 1 becomes 3 and 3 becomes 5.
TEST_F(ProcessorTest, OutputBonusIsAddedToEveryOutputEntry) {
  SetStat("ST_RefineryOutput", 2);
  Refinery* r = MakeRefinery({{"Duration", 0},
                              {"ResourceOutput", {{{"Type", "RT_Ingot"}, {"Amount", 1}}, {{"Type", "RT_Slag"}, {"Amount", 3}}}}});
  Give("RT_Ore", 2);
  ASSERT_TRUE(r->QueueEntry());
  EXPECT_EQ(Amount("RT_Ingot"), 3);
  EXPECT_EQ(Amount("RT_Slag"), 5);
}

TEST_F(ProcessorTest, CraftingStationOpensWithZoneLevelAndPrestigeAndCountsWhatItMakes) {
  auto* c = Make<CraftingProcessor>("CraftingProcessor",
                                    {{"TypeID", "GEARS"},
                                     {"Duration", 0},
                                     {"AvailableZone", 2},
                                     {"RequiredLevel", 5},
                                     {"RequiredPrestigeLevel", 1},
                                     {"SKT_Crafting", "SKT_Craft"},
                                     {"ResourceInput", {{{"Type", "RT_Ingot"}, {"Amount", 2}}}},
                                     {"ResourceOutput", {{{"Type", "RT_Slag"}, {"Amount", 1}}}}});
  Give("RT_Ingot", 10);
  Give("RT_CraftLevel", 3);
  EXPECT_FALSE(c->IsAvailable);
  EXPECT_EQ(c->RequirementsText(),
            "Requirements:\n\n<color=white>Zone 2 access</color>\n<color=white>Crafting prestige level 1</color>\n"
            "<color=white>Crafting level 5</color>\n");
  EXPECT_FALSE(c->QueueEntry()) << "a locked station takes no single runs either";
  EXPECT_EQ(c->QueueEntries(2), 0);

  // Set before the two resource changes, because those are what make the station check its
  // requirements again.
  StatisticManager::SetStatistic(StatisticManager::StatisticTypes::REACHED_ZONE, "max", 2);
  Give("RT_CraftPrestige", 1);
  Give("RT_CraftLevel", 4);  // stored from 0: shown as level 5
  EXPECT_TRUE(c->IsAvailable) << "re-checked when a watched resource changes";
  EXPECT_EQ(c->RequirementsText(),
            "Requirements:\n\n<color=green>Zone 2 access</color>\n<color=green>Crafting prestige level 1</color>\n"
            "<color=green>Crafting level 5</color>\n");
  // Nine are asked for, but 10 ingots at 2 a run pay for five.
  EXPECT_EQ(c->QueueEntries(9), 5);
  EXPECT_EQ(Amount("RT_Slag"), 5);
  EXPECT_EQ(StatisticManager::GetStatistic(StatisticManager::StatisticTypes::REFINED, "GEARS"), 5);
}

// No reached zone is stored here, so zone 1 must not depend on that statistic.
TEST_F(ProcessorTest, FirstZoneStationIsOpenBeforeAnyZoneIsCounted) {
  auto* c = Make<CraftingProcessor>("CraftingProcessor", {{"TypeID", "Z1"}, {"AvailableZone", 1}});
  EXPECT_TRUE(c->IsAvailable);
}

TEST_F(ProcessorTest, StationNamingAMissingResourceStaysClosedAndTakesNothing) {
  // Opened before the station is made, since the warning comes while it is being built.
  LogCapture log;
  Refinery* r = MakeRefinery({{"ResourceInput", {{{"Type", "RT_Ore"}, {"Amount", 2}}, {{"Type", "RT_Nope"}, {"Amount", 1}}}}});
  EXPECT_TRUE(log.Contains("names a resource the content does not have"));
  Give("RT_Ore", 10);
  EXPECT_TRUE(r->HasContentError());
  EXPECT_FALSE(r->QueueEntry());
  EXPECT_EQ(r->QueueEntries(3), 0);
  // The ore that does exist must stay untouched: a refused run may not charge part of its inputs.
  EXPECT_EQ(Amount("RT_Ore"), 10);
}

// By 1.5 seconds both one-second runs are over; had they been chained, the second would need until
// 2 seconds. The four collect calls are two more than there are runs, and the extra ones on the
// empty queue must pay nothing.
TEST_F(ProcessorTest, ManualStationPaysEachRunOnceWhenCollected) {
  Refinery* r = MakeRefinery({{"AutoCollect", false}, {"Duration", 1}});
  Give("RT_Ore", 4);
  ASSERT_EQ(r->QueueEntries(2), 2);
  StepSeconds(0.5);
  r->CollectHead();
  EXPECT_EQ(Amount("RT_Ingot"), 0) << "not run down yet";
  StepSeconds(1);
  // Both waited their length (manual runs do not chain), so both can be collected now,
  // and each only once.
  for (int i = 0; i < 4; ++i) r->CollectHead();
  EXPECT_EQ(Amount("RT_Ingot"), 2);
  EXPECT_EQ(Amount("RT_CraftEXP"), 2);
  EXPECT_EQ(r->QueueLength(), 0);
}

}  // namespace ev::test
