// Which pool each kind of chest opens. The player holds chests as resources (one unit, one
// unopened chest); the list order is the priority in which held chests are opened.
#pragma once
#include <vector>

#include "economy/loot.h"

#include "engine/asset_database.h"
#include "engine/singleton.h"

namespace ev {

class ResourceType;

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
  const GachaLootInfo* FindKind(const ResourceType* chest) const;

  struct Opening {
    int Chests = 0;      // how many were opened
    RolledLoot Rewards;  // merged by resource type, in order of first appearance
  };
  // Opens every held chest of the kind (or one): rolls and merges their loot, pays it, takes
  // the chests and counts the opening once in the statistics.
  Opening OpenChests(const GachaLootInfo& info, bool openAll);
  // Rolls n chests of the pool into one merged list, paying nothing.
  static RolledLoot RollChests(const LootPool* pool, int n);
};

}  // namespace ev
