// The autoplayer's decisions on small fixtures: research by price, prestige at once, the
// highest open zone, and the best heroes in the squad.
#include <gtest/gtest.h>

#include "debug/autoplayer.h"
#include "economy/economy_fixture.h"
#include "engine/prefab.h"
#include "production/processor.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"
#include "economy/resource_manager.h"
#include "run/hero_info.h"
#include "research/prestige.h"
#include "liveops/tournament/tournament_manager.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/hero_manager.h"
#include "run/ui_area_panel.h"
#include "run/run_fixture.h"
#include "run/wave_manager.h"
#include "support/scene_fixture.h"
#include "ui/chests/ui_loot_chest_opening.h"
#include "ui/panel_manager.h"

namespace ev::test {
namespace {

// Prices and locks decide the buying order: N_Cheap stays at 2 for each of its three levels and
// N_Dear costs 5 once. The two nodes priced at 1 are held back, N_After by the level of the node
// before it and N_Late by track level 5.
constexpr const char* kTrackAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems"},
  {"kind": "ResourceType", "name": "RT_Exp"}, {"kind": "ResourceType", "name": "RT_Lv"},
  {"kind": "ResourceType", "name": "RT_Pr"}, {"kind": "ResourceType", "name": "RT_WaveHPP"},
  {"kind": "SkillType", "name": "SKT_S", "RT_EXP": "RT_Exp", "RT_Level": "RT_Lv", "RT_PrestigeLevel": "RT_Pr"},
  {"kind": "StatType", "name": "ST_Dmg"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold", "RT_HardCurrency": "RT_Gems"},
  {"kind": "SkillManagerSettings", "name": "SkillManager", "SKT_Strength": "SKT_S", "RT_WaveHighestPerPrestige": "RT_WaveHPP"},
  {"kind": "SkillObject", "name": "N_Cheap", "ID": "N_Cheap", "Type": "SKT_S", "MaxLevel": 3,
   "Stats": [{"Type": "ST_Dmg", "Value": 1}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 2}],
   "ResourceGrowth": [{"ScaleType": "STATIC", "StartLevel": 0}]},
  {"kind": "SkillObject", "name": "N_Dear", "ID": "N_Dear", "Type": "SKT_S", "MaxLevel": 1,
   "Stats": [{"Type": "ST_Dmg", "Value": 1}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 5}]},
  {"kind": "SkillObject", "name": "N_After", "ID": "N_After", "Type": "SKT_S", "MaxLevel": 1,
   "VisibilityType": "MET_PREVIOUS", "PreviousSkillLevelReq": 1,
   "Stats": [{"Type": "ST_Dmg", "Value": 1}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 1}]},
  {"kind": "SkillObject", "name": "N_Late", "ID": "N_Late", "Type": "SKT_S", "MaxLevel": 1, "RequiredSkillLevel": 5,
   "Stats": [{"Type": "ST_Dmg", "Value": 1}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 1}]}
])";

// No frame is stepped after the player is added, so in these tests its decisions come from direct
// Decide() calls.
class AutoplayResearch : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kTrackAssets);
    // The managers look up their settings by name and research takes every SkillObject present, so
    // the assets must be in place before this call.
    MakeBoth();
    player = CreateNode("Autoplayer")->AddComponent<Autoplayer>();
    player->PrintLines = false;
  }
  Autoplayer* player = nullptr;
};

// With 11 gold, three levels of N_Cheap cost 6 and N_Dear takes the other 5, so N_After is shown
// but cannot be paid for. With 12, the spare coin buys it. With 6, N_Cheap uses up everything.
// With 1, both nodes priced at 1 are out of reach, one hidden and one locked, so the coin stays.
TEST_F(AutoplayResearch, BuysTheCheapestShownNodeUntilNothingIsAffordable) {
  struct Case {
    double gold;
    int cheap, dear, after;
    double left;
  };
  // N_Cheap (2 a level, 3 levels) before N_Dear (5); N_After (1) shows once N_Dear is bought;
  // N_Late (1) stays locked below track level 5.
  for (Case c : {Case{11, 3, 1, 0, 0}, Case{12, 3, 1, 1, 0}, Case{6, 3, 0, 0, 0}, Case{1, 0, 0, 0, 1}}) {
    // All cases share one scene, so levels bought in the previous case are taken back first;
    // otherwise N_Cheap would start at its maximum.
    for (const char* id : {"N_Cheap", "N_Dear", "N_After", "N_Late"}) research->RemoveSkill(Skill(id));
    ledger->SetResource(R("RT_Gold"), c.gold);
    player->Decide();
    EXPECT_EQ(Skill("N_Cheap")->Level, c.cheap) << c.gold << " gold";
    EXPECT_EQ(Skill("N_Dear")->Level, c.dear) << c.gold << " gold";
    EXPECT_EQ(Skill("N_After")->Level, c.after) << c.gold << " gold";
    EXPECT_EQ(Skill("N_Late")->Level, 0);
    EXPECT_EQ(Amount("RT_Gold"), c.left) << c.gold << " gold";
  }
}

TEST_F(AutoplayResearch, PrestigesAsSoonAsItCanAndLogsIt) {
  ledger->SetResource(R("RT_Lv"), 18);  // shown as 19: not yet
  player->Decide();
  EXPECT_EQ(Amount("RT_Pr"), 0);
  ledger->SetResource(R("RT_Lv"), 19);
  player->Decide();
  EXPECT_EQ(Amount("RT_Pr"), 1);
  // One event in total shows that the first, refused decision logged nothing; the assertion also
  // stops the test before an empty list is indexed.
  ASSERT_EQ(player->Events().size(), 1u);
  EXPECT_EQ(player->Events()[0]["kind"], "prestige");
  // The event holds the level as shown, one above the stored 19.
  EXPECT_EQ(player->Events()[0]["at_level"], 20);
  EXPECT_EQ(player->MoveCounts().at("prestige"), 1);
}

// With the default moves this much gold buys nodes and level 19 prestiges, so the unchanged
// amounts come from the idle move set.
TEST_F(AutoplayResearch, TheIdleStrategyDecidesNothing) {
  player->Moves = AutoplayMoves("idle");
  ledger->SetResource(R("RT_Gold"), 100);
  ledger->SetResource(R("RT_Lv"), 19);
  player->Decide();
  EXPECT_EQ(Amount("RT_Gold"), 100);
  EXPECT_EQ(Amount("RT_Pr"), 0);
}

class AutoplayRun : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
  }
};

// The first decision finds neither the wave nor the tokens for more, so zone 0 and the starting
// hero stay. Once both are granted, a single further Decide() changes zone, unlocks H_TWO and
// fills the second slot.
TEST_F(AutoplayRun, MovesToTheHighestOpenZoneAndFieldsUnlockedHeroes) {
  BuildRunScene();
  Step(3);
  auto* player = CreateNode("Autoplayer")->AddComponent<Autoplayer>();
  player->PrintLines = false;
  player->Decide();
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0) << "zone 1 needs wave 50";
  EXPECT_EQ(Heroes().GetEquippedHeroIDs(), std::vector<std::string>{"exemplar"});

  SetAmount("RT_WaveHighest", 50);
  SetAmount("RT_Token_Two", 5);  // H_TWO's unlock cost
  player->Decide();
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 1);
  EXPECT_TRUE(Heroes().IsHeroEquipped("H_TWO"));
  EXPECT_TRUE(Heroes().IsHeroEquipped("exemplar")) << "two slots: both fight";
  bool zoneLogged = false;
  // Events of other kinds may stand beside the zone move, so the whole list is searched. The kind
  // is tested first so that "to" is read only from zone events.
  for (const auto& e : player->Events()) zoneLogged = zoneLogged || (e["kind"] == "zone" && e["to"] == 1);
  EXPECT_TRUE(zoneLogged);
}

// Both stations draw on the same copper: a copper run uses 8, a bronze run 6 and 4 tin. Each queue
// holds at most 5 entries. The offline panel has gain values for tin and copper but none for gold.
constexpr const char* kProductionAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold"}, {"kind": "ResourceType", "name": "RT_Cu"},
  {"kind": "ResourceType", "name": "RT_Sn"}, {"kind": "ResourceType", "name": "RT_CuBar"},
  {"kind": "ResourceType", "name": "RT_Bronze"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold"},
  {"kind": "SkillManagerSettings", "name": "SkillManager"},
  {"kind": "Prefab", "name": "P_Stations", "children": [
    {"name": "CU", "components": [{"type": "Refinery", "TypeID": "CU", "Duration": 20, "MaxAllowedEntries": 5,
      "ResourceInput": [{"Type": "RT_Cu", "Amount": 8}], "ResourceOutput": [{"Type": "RT_CuBar", "Amount": 1}]}]},
    {"name": "BRONZE", "components": [{"type": "Refinery", "TypeID": "BRONZE", "Duration": 40, "MaxAllowedEntries": 5,
      "ResourceInput": [{"Type": "RT_Cu", "Amount": 6}, {"Type": "RT_Sn", "Amount": 4}],
      "ResourceOutput": [{"Type": "RT_Bronze", "Amount": 1}]}]}]},
  {"kind": "Prefab", "name": "P_Offline", "components": [{"type": "UIOfflineGains",
    "DefaultResources": [{"Type": "RT_Gold"}, {"Type": "RT_Sn"}, {"Type": "RT_Cu"}, {"Type": "RT_Cu"}],
    "OfflineGainValues": [{"Type": "RT_Sn", "Value1": 1, "Value2": 1}, {"Type": "RT_Cu", "Value1": 1, "Value2": 1}]}]}
])";

class AutoplayProduction : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kProductionAssets);
    MakeBoth();
    CreateNode("TimeKeeper")->AddComponent<TimeKeeper>();
    GetScene().Instantiate(*Assets().Get<Prefab>("P_Stations"));
    player = CreateNode("Autoplayer")->AddComponent<Autoplayer>();
    player->PrintLines = false;
    // Runs a frame so that the stations and the player are past their start-up before a test
    // decides.
    Step();
  }
  Autoplayer* player = nullptr;
};

// The queue limit, not the stock, ends the filling: two full queues need 70 of the 100 copper and
// 20 of the 60 tin.
TEST_F(AutoplayProduction, FillsTheQueuesTheAlloyFirst) {
  ledger->SetResource(R("RT_Cu"), 100);
  ledger->SetResource(R("RT_Sn"), 60);
  player->Decide();
  // Bronze first (the later station): 5 runs, 30 copper and 20 tin; the smelter the next 5.
  EXPECT_EQ(Processor::Find("BRONZE")->QueueLength(), 5);
  EXPECT_EQ(Processor::Find("CU")->QueueLength(), 5);
  EXPECT_EQ(Amount("RT_Cu"), 100 - 30 - 40);
  EXPECT_EQ(Amount("RT_Sn"), 40);
  // Counts one move per station filled, not one per run: ten runs were queued.
  EXPECT_EQ(player->MoveCounts().at("production"), 2);
  player->Decide();  // full queues: nothing more
  EXPECT_EQ(player->MoveCounts().at("production"), 2);
}

TEST_F(AutoplayProduction, ClaimsTheEarningsAwayDoubled) {
  auto* gains = GetScene().Instantiate(*Assets().Get<Prefab>("P_Offline"))->GetComponent<UIOfflineGains>();
  Step(10);  // the start-up check stores the first moment
  // 600 seconds are the ten minutes away; CheckTimer() then sees the gap and opens the panel,
  // which has to be open for the claim.
  Clock().Advance(600);
  gains->CheckTimer();
  ASSERT_TRUE(gains->IsOpen);
  player->Decide();
  EXPECT_FALSE(gains->IsOpen);
  EXPECT_EQ(Amount("RT_Sn"), 2 * 10);  // 1 a minute, ten minutes, doubled
  EXPECT_EQ(player->MoveCounts().at("claim_offline"), 1);
}

// On the real content: chests the run brought are opened on the chest screen, and the heroes
// their tokens unlock join the squad.
class AutoplayGame : public SceneFixture {};

// One decision covers the whole chain: the 28 chests are opened, their tokens unlock heroes, and
// those heroes take free squad slots. The order matters, as a squad chosen before the chests would
// miss the newcomers.
TEST_F(AutoplayGame, OpensHeldChestsAndFieldsTheHeroesTheirTokensUnlock) {
  LoadGameData();
  BuildGameScene();
  Step(3);
  HeroManager* hm = HeroManager::Ins();
  int unlockedBefore = 0;
  for (const HeroInfo* h : hm->Roster()) unlockedBefore += hm->IsHeroUnlocked(h->ID);
  ResourceManager* rm = ResourceManager::Ins();
  rm->AddResource(Assets().Get<ResourceType>("RT_Chest_Ember"), 25, true, false, false);
  rm->AddResource(Assets().Get<ResourceType>("RT_Chest_Wooden"), 3, true, false, false);
  auto* player = CreateNode("Autoplayer")->AddComponent<Autoplayer>();
  player->PrintLines = false;
  player->Decide();
  EXPECT_DOUBLE_EQ(rm->GetAmount(Assets().Get<ResourceType>("RT_Chest_Ember")), 0);
  EXPECT_DOUBLE_EQ(rm->GetAmount(Assets().Get<ResourceType>("RT_Chest_Wooden")), 0);
  EXPECT_FALSE(UILootChestOpening::Ins()->GetComponent<Panel>()->IsOpen()) << "back to the fight";
  int chestEvents = 0;
  for (const auto& e : player->Events()) chestEvents += e["kind"] == "chests";
  // One event per kind of chest, however many were held: 25 and 3 chests give two.
  EXPECT_EQ(chestEvents, 2);
  int unlocked = 0;
  for (const HeroInfo* h : hm->Roster()) unlocked += hm->IsHeroUnlocked(h->ID);
  EXPECT_GT(unlocked, unlockedBefore);
  // The squad is either full or holds everyone unlocked: with five slots and three unlocked
  // heroes, for example, three would fight.
  EXPECT_EQ(static_cast<int>(hm->GetEquippedHeroIDs().size()), std::min(unlocked, hm->MaxHeroes));
}

// The content's tournament zone asks for nothing; outside a tournament it is closed to the
// climb, to the zone screen and to scripts (unless forced). The climb goes to the next zone
// when its requirements are met.
TEST_F(AutoplayGame, ClimbsThroughTheZonesAndNeverIntoTheTournaments) {
  LoadGameData();
  BuildGameScene();
  Step(3);
  AreaManager* am = AreaManager::Ins();
  const TournamentManager* tm = TournamentManager::Ins();
  ASSERT_TRUE(am && tm);
  // With no requirements to meet, the zone cannot be held back by a missing amount, so the checks
  // below show the tournament rule at work.
  ASSERT_TRUE(am->GetInfo(tm->TournamentAreaID)->Requirements.empty());
  auto* player = CreateNode("Autoplayer")->AddComponent<Autoplayer>();
  player->PrintLines = false;
  player->Decide();
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
  ResourceManager* rm = ResourceManager::Ins();
  for (const ResourceData& r : am->GetInfo(1)->Requirements) rm->SetResource(r.Type, r.Amount);
  Step(2);
  player->Decide();
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 1);

  const int arena = tm->TournamentAreaID;
  EXPECT_FALSE(AreaManager::ClosedReason(arena).empty());
  UIAreaPanel* zones = GetScene().FindObjectOfType<UIAreaPanel>(true);
  ASSERT_NE(zones, nullptr);
  // The test never opens the zone screen, so the button states are brought up to date by hand
  // before they are read.
  zones->RefreshRequirements();
  ASSERT_LT(arena, static_cast<int>(zones->Buttons.size()));
  EXPECT_FALSE(zones->Buttons[static_cast<size_t>(arena)].interactable);
  EXPECT_FALSE(zones->Press(arena));
  ScriptContext ctx{GetScene(), &Clock()};
  // The command counts as run although the zone stays closed, so its return value says nothing
  // about a move; the area index does.
  ASSERT_TRUE(Runner().RunCommand({{"zone", arena}}, ctx));
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 1) << "the script walks in only when forced";
  ASSERT_TRUE(Runner().RunCommand({{"zone", arena}, {"force", true}}, ctx));
  EXPECT_EQ(AreaManager::CurrentAreaIndex, arena);
}

}  // namespace
}  // namespace ev::test
