// The ledger, research, buff manager and generator over small fixture content, with a
// restart that keeps only what was saved.
#pragma once
#include <string>

#include "economy/economy_fixture.h"
#include "production/boost/generator_manager.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"

namespace ev::test {

// The generator's Buffs refer to the assets by "name", not by "ID". B_Shop and B_ShopTwin give the
// same bonus under different IDs and durations, so a mix-up between buffs with equal effects can
// be noticed.
inline constexpr const char* kBoostAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems"},
  {"kind": "ResourceType", "name": "RT_Power", "Name": "Power"},
  {"kind": "StatType", "name": "ST_Dmg", "Name": "Damage"},
  {"kind": "StatType", "name": "ST_Rate", "Name": "Production"},
  {"kind": "StatType", "name": "ST_Speed", "Name": "Speed"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold",
   "RT_HardCurrency": "RT_Gems"},
  {"kind": "SkillManagerSettings", "name": "SkillManager",
   "StarterStats": [{"Type": "ST_Rate", "Value": 10}, {"Type": "ST_Dmg", "Value": 4},
                    {"Type": "ST_Speed", "Value": 1}]},
  {"kind": "TempBuffData", "name": "B_Gen1", "ID": "gen1", "DurationInSeconds": 3600,
   "BonusStat": {"Type": "ST_Dmg", "ValueType": "PERCENTAGE", "Value": 0.5}},
  {"kind": "TempBuffData", "name": "B_Gen2", "ID": "gen2", "DurationInSeconds": 3600,
   "BonusStat": {"Type": "ST_Speed", "ValueType": "FIXED", "Value": 0.5}},
  {"kind": "TempBuffData", "name": "B_Gen3", "ID": "gen3", "DurationInSeconds": 7200,
   "BonusStat": {"Type": "ST_Rate", "ValueType": "FIXED", "Value": 5}},
  {"kind": "TempBuffData", "name": "B_Shop", "ID": "shop", "DurationInSeconds": 600,
   "BonusStat": {"Type": "ST_Dmg", "ValueType": "FIXED", "Value": 2}},
  {"kind": "TempBuffData", "name": "B_ShopTwin", "ID": "shop_twin", "DurationInSeconds": 300,
   "BonusStat": {"Type": "ST_Dmg", "ValueType": "FIXED", "Value": 2}},
  {"kind": "GeneratorSettings", "name": "GeneratorManager", "Buffs": ["B_Gen1", "B_Gen2", "B_Gen3"],
   "RT_GeneratorPower": "RT_Power", "ST_GeneratorProductionRate": "ST_Rate"}
])";

// SetUp only loads the content; a test calls MakeBoost itself and can therefore prepare the clock
// or the store beforehand.
class BoostFixture : public EconomyFixture {
 protected:
  // Both are null until MakeBoost and belong to their scene nodes. RestartBoost replaces them, so
  // a copy taken before a restart must not be used after it.
  TempBuffManager* buffs = nullptr;
  GeneratorManager* generator = nullptr;

  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kBoostAssets);
  }
  // The ledger and research are built first, then the buff manager, then the generator. The
  // closing Step gives the new components a frame before the test uses them.
  void MakeBoost() {
    MakeLedger();
    MakeResearch();
    buffs = CreateNode("TempBuffManager")->AddComponent<TempBuffManager>();
    generator = CreateNode("GeneratorManager")
                    ->AddComponent<GeneratorManager>(Assets().Get<GeneratorSettings>("GeneratorManager"));
    Step();
  }
  // Saves, ends the scene and builds everything again from the store; the wall clock moves
  // on by `away` seconds in between.
  void RestartBoost(double away = 0) {
    // The save must come while the scene still exists. Static state outlives the scene, so it is
    // dropped separately; otherwise values that were never saved would survive the restart. The
    // clock moves while no manager exists, so time away is seen only on loading: 3600 s is the
    // full duration of B_Gen1.
    SaveManager::RequestSave();
    DestroyScene();
    SaveManager::ResetState();
    StatisticManager::Unload();
    Clock().Advance(away);
    MakeBoost();
  }
  const TempBuffData* Buff(const std::string& name) { return Assets().Get<TempBuffData>(name); }
  // Needs MakeBoost first, since it reads through the research object.
  float PlayerStat(const std::string& stat) { return research->GetStat(ST(stat)); }
  // The text must be a valid UTC time, because the parse result is dereferenced unchecked.
  void SetClock(const std::string& utc) { Clock().Set(*ParseUtc(utc)); }
};

}  // namespace ev::test
