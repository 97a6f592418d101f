/*
 * Reads zone descriptions from authored data: the shared fields in AreaInfo, then the spawn lists,
 * piles and currency in HeroesAreaInfo, with references resolved by name through the asset
 * database.
 */
#include "run/area_info.h"

#include "engine/prefab.h"
#include "run/spawn_group.h"

namespace ev {

EV_REGISTER_ASSET(HeroesAreaInfo, "HeroesAreaInfo");

void AreaInfo::Load(const json& f, AssetDatabase& db) {
  Name = JsonGet<std::string>(f, "Name", name);
  Description = JsonGet<std::string>(f, "Description", "");
  Icon = JsonGet<std::string>(f, "Icon", "");
  Background = JsonGet<std::string>(f, "Background", "");
  Requirements = ResourceData::ListFromJson(f, "Requirements", db, name);
}

void HeroesAreaInfo::Load(const json& f, AssetDatabase& db) {
  AreaInfo::Load(f, db);
  NormalEnemiesSpawnList = db.RefList<SpawnGroup>(f, "NormalEnemiesSpawnList", name);
  ToughEnemiesSpawnList = db.RefList<SpawnGroup>(f, "ToughEnemiesSpawnList", name);
  BossSpawnList = db.RefList<SpawnGroup>(f, "BossSpawnList", name);
  SuperBossSpawnList = db.RefList<SpawnGroup>(f, "SuperBossSpawnList", name);
  ResourcePiles.clear();
  // Copied one by one because a vector of Prefab pointers does not convert to a vector of const
  // Prefab pointers.
  for (Prefab* p : db.RefList<Prefab>(f, "ResourcePiles", name)) ResourcePiles.push_back(p);
  SoftCurrency = db.Ref<ResourceType>(f, "SoftCurrency", name);
}

}  // namespace ev
