// Which pool each kind of chest opens. The player holds chests as resources (one unit, one
// unopened chest); the list order is the priority in which held chests are opened.
#pragma once
#include <vector>

#include "engine/asset_database.h"
#include "engine/singleton.h"

namespace ev {

class ResourceType;
class LootPool;

struct GachaLootInfo {
  ResourceType* RT_Resource = nullptr;
  LootPool* LootPoolPtr = nullptr;
  int32_t CountTowardsStatistics = 1;
};

// Authored list (asset kind "GachaSettings"); entries with a missing chest or pool are
// left out with a warning.
class GachaSettings : public Asset {
 public:
  std::vector<GachaLootInfo> LootInfos;
  void Load(const json& fields, AssetDatabase& db) override;
};

class GachaManager : public Singleton<GachaManager> {
 public:
  std::vector<GachaLootInfo> LootInfos;

  GachaManager() = default;
  explicit GachaManager(const GachaSettings* settings);
  void Awake() override { SetIns(this); }
  void OnDestroy() override;

  // The first kind the player holds at least one of; null when none.
  const GachaLootInfo* CheckLoot() const;
};

}  // namespace ev
