#include "economy/gacha_manager.h"

#include "economy/loot.h"
#include "economy/resource_manager.h"
#include "engine/log.h"

namespace ev {

EV_REGISTER_ASSET(GachaSettings, "GachaSettings");

void GachaSettings::Load(const json& f, AssetDatabase& db) {
  LootInfos.clear();
  auto it = f.find("LootInfos");
  if (it == f.end() || !it->is_array()) return;
  for (auto& e : *it) {
    if (!e.is_object()) continue;
    GachaLootInfo info;
    info.RT_Resource = db.Ref<ResourceType>(e, "RT_Resource", name);
    info.LootPoolPtr = db.Ref<LootPool>(e, "LootPoolPtr", name);
    info.CountTowardsStatistics = JsonGet<int>(e, "CountTowardsStatistics", 1);
    if (!info.RT_Resource || !info.LootPoolPtr) {
      Log::Warning("Skipping a chest kind of " + name + ": its chest resource or pool is missing");
      continue;
    }
    LootInfos.push_back(info);
  }
}

GachaManager::GachaManager(const GachaSettings* s) {
  if (s) LootInfos = s->LootInfos;
}

void GachaManager::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

const GachaLootInfo* GachaManager::CheckLoot() const {
  const ResourceManager* rm = ResourceManager::Ins();
  if (!rm) return nullptr;
  for (const GachaLootInfo& info : LootInfos)
    if (rm->HasResource(info.RT_Resource, 1, true)) return &info;
  return nullptr;
}

}  // namespace ev
