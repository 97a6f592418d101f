// Shared pieces of the game-screen tests: a player stat source with set values, and the
// small stat and skill assets the tap and bomb tests fight with.
#pragma once
#include <map>
#include <string>

#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "support/scene_fixture.h"

namespace ev::test {

class FixedPlayerStats : public IPlayerStatSource {
 public:
  std::map<const StatType*, float> values;
  float GetStat(const StatType* type) override {
    auto it = values.find(type);
    return it == values.end() ? 0.0f : it->second;
  }
};

class HudFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    PlayerStatSource::Set(&playerStats);
  }
  void TearDown() override {
    SceneFixture::TearDown();
    PlayerStatSource::Set(nullptr);
  }
  StatType* StatOf(const std::string& name) { return Assets().Get<StatType>(name); }
  void SetPlayerStat(const std::string& name, float v) { playerStats.values[StatOf(name)] = v; }

  // Stat types, an enemy dummy and a blast skill that hurts what stands within 1 unit.
  void AddCombatAssets() {
    AddAssets(R"([
      {"kind": "StatType", "name": "ST_Health"}, {"kind": "StatType", "name": "ST_AttackDamage"},
      {"kind": "StatType", "name": "ST_CritChance"}, {"kind": "StatType", "name": "ST_CritDamage"},
      {"kind": "StatType", "name": "ST_TapSpeed"}, {"kind": "StatType", "name": "ST_Bomb_Cooldown"},
      {"kind": "StatType", "name": "ST_Bomb_Capacity"},
      {"kind": "Skill", "name": "SK_TestBlast", "Actions": [
        {"kind": "A_Attack", "Shape": "CIRCLE", "TargetType": "SELF", "AttackSize": [1, 0]}]},
      {"kind": "Prefab", "name": "P_Dummy", "components": [
        {"type": "Entity", "Name": "Dummy", "Faction": "ENEMY", "DisplayDamage": false,
         "Stats": [{"Type": "ST_Health", "Value": 100}]},
        {"type": "Collider2D", "radius": 0.5}]},
      {"kind": "Prefab", "name": "P_BombProxy", "components": [
        {"type": "FakeEntityBomb", "Name": "Bomb", "DisplayDamage": false,
         "Stats": [{"Type": "ST_AttackDamage", "Value": 30}]},
        {"type": "Collider2D", "radius": 0.05}]}
    ])");
  }

  FixedPlayerStats playerStats;
};

}  // namespace ev::test
