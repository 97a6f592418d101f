// What a release of enemies is made of. An EntityGroup is an ordered list of enemy kinds
// (later entries are tougher); an EntityGroupData says how many of them come, from which
// window of that list, in which shape and where; a SpawnGroup bundles entity groups with
// the chances and settings of champions and bosses.
//
// Asset kinds "EntityGroup" {Entities: [{Weight, Entity: prefab}]},
// "EntityGroupData" and "SpawnGroup" (fields named as below; enumerations by name or number).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "combat/entity.h"
#include "core/helper.h"
#include "engine/asset_database.h"
#include "engine/math.h"

namespace ev {

class Prefab;
class AuraObject;

struct EntityList : IWeightedItem {
  int32_t Weight = 1;
  const Prefab* Entity = nullptr;
  int GetWeight() const override { return Weight; }
};

class EntityGroup : public Asset {
 public:
  std::vector<EntityList> Entities;
  void Load(const json& fields, AssetDatabase& db) override;
};

class EntityGroupData : public Asset, public IWeightedItem {
 public:
  enum class SpawnShapes : int32_t { CIRCLE = 0, RECT = 1, FILLED_CIRCLE = 2 };

  EntityGroup* EntityListReference = nullptr;
  SpawnShapes Shape = SpawnShapes::CIRCLE;
  int32_t Weight = 1;
  Vec2 SpawnShapeMaxSize{1, 1};
  Vec2 UnitsPerRound{1, 1};
  Vec2 MaxUnitsPerRound{1, 1};
  int32_t WavesUntilTierIncrease = 0;
  float UnitsProgressionThreshold = 1;
  float SpawnRangeX = 0;
  float SpawnRangeY = 0;
  float SpawnDelay = 0;
  int32_t MinSpread = 5;
  int32_t MaxSpread = 10;
  int32_t SpreadWaveIncrement = 1;

  int GetWeight() const override { return Weight; }
  void Load(const json& fields, AssetDatabase& db) override;

  // The tier band of a wave: the tier bonus and the progress p in [0, 1] through the band.
  struct TierBand {
    int tierBonus = 0;
    float progress = 0;
  };
  TierBand GetTierBand(int wave) const;
  // The (min, max) range the unit count is drawn from at a band progress.
  Vec2 UnitRange(float progress) const;
  // [start, end) of the enemy-kind window; empty (start == end) only for an empty list.
  std::pair<int, int> GetWindow(int curWaveCount, int extraShift) const;
  std::vector<const EntityList*> GetAvailableEntities(int curWaveCount, int extraShift) const;
};

class SpawnGroup : public Asset, public IWeightedItem {
 public:
  enum class SpawnTypes : int32_t { ALL = 0, SINGLE = 1 };

  int32_t Weight = 1;
  SpawnTypes SpawnType = SpawnTypes::ALL;
  std::pair<int, int> AllowedWaves{-1, -1};
  std::vector<EntityGroupData*> Groups;
  int32_t ChanceChampion = 0;
  int32_t ChanceBoss = 0;
  int32_t MaxChampionCount = 0;
  int32_t MaxBossCount = 0;
  int32_t ExtraIDShiftChampion = 1;
  int32_t ExtraIDShiftBoss = 2;
  float ExtraStatScalingChampion = 1.3f;
  float ExtraStatScalingBoss = 3;
  float ExtraHealthMultChampion = 1;
  float ExtraHealthMultBoss = 1;
  bool OverrideChampionStatus = false;
  bool OverrideBossStatus = false;
  Entity::StatusTypes CustomChampionStatus = Entity::StatusTypes::NONE;
  Entity::StatusTypes CustomBossStatus = Entity::StatusTypes::NONE;
  std::vector<AuraObject*> ForcedChampionAuras;
  std::vector<AuraObject*> ForcedBossAuras;

  int GetWeight() const override { return Weight; }
  void Load(const json& fields, AssetDatabase& db) override;
  bool AllowedAt(int wave) const;
};

}  // namespace ev
