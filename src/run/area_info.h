// A zone: its name, look and entry requirements (AreaInfo), and what fights and pays in
// it (HeroesAreaInfo, the kind every entry of the zone list is).
//
// Asset kind "HeroesAreaInfo": Name, Description, Icon, Background, Requirements
// [{Type, Amount}], NormalEnemiesSpawnList / ToughEnemiesSpawnList / BossSpawnList /
// SuperBossSpawnList [SpawnGroup names], ResourcePiles [prefab names], SoftCurrency.
#pragma once
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/asset_database.h"

namespace ev {

class SpawnGroup;
class Prefab;
class ResourceType;

class AreaInfo : public Asset {
 public:
  std::string Name;
  std::string Description;
  std::string Icon;
  std::string Background;
  std::vector<ResourceData> Requirements;

  void Load(const json& fields, AssetDatabase& db) override;
};

class HeroesAreaInfo : public AreaInfo {
 public:
  std::vector<SpawnGroup*> NormalEnemiesSpawnList;
  std::vector<SpawnGroup*> ToughEnemiesSpawnList;
  std::vector<SpawnGroup*> BossSpawnList;
  std::vector<SpawnGroup*> SuperBossSpawnList;
  std::vector<const Prefab*> ResourcePiles;
  ResourceType* SoftCurrency = nullptr;

  void Load(const json& fields, AssetDatabase& db) override;
};

}  // namespace ev
