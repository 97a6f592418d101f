/*
 * Turns held chests into paid rewards. The settings load the list of chest kinds, and the
 * manager's constructor copies those whose pool can be rolled. CheckLoot then picks a held kind by
 * list order, and OpenChests reads the ledger, rolls, pays and takes the chests. RollChests
 * touches neither ledger nor statistics, so it can also be called alone.
 */
#include "economy/gacha_manager.h"

#include "core/statistic_manager.h"
#include "economy/loot.h"
#include "economy/resource_manager.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>

namespace ev {

EV_REGISTER_ASSET(GachaSettings, "GachaSettings");

void GachaSettings::Load(const json& f, AssetDatabase& db) {
  // Emptied first so that loading again replaces the list instead of adding to it.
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

// Null settings leave the list empty, so CheckLoot and FindKind then return null.
GachaManager::GachaManager(const GachaSettings* s) {
  if (!s) return;
  for (const GachaLootInfo& info : s->LootInfos) {
    // A pool that yields nothing or picks itself forever would take chests and pay nothing.
    if (info.LootPoolPtr->Entries.empty()) {
      Log::Warning("Skipping the chest kind " + info.RT_Resource->name + ": its pool " + info.LootPoolPtr->name +
                   " has no entries");
      continue;
    }
    if (info.LootPoolPtr->ContainsItself()) {
      Log::Warning("Skipping the chest kind " + info.RT_Resource->name + ": its pool " + info.LootPoolPtr->name +
                   " contains itself");
      continue;
    }
    LootInfos.push_back(info);
  }
}

void GachaManager::OnDestroy() {
  // Only the registered instance clears the pointer, so destroying an older manager does not
  // unregister a newer one.
  if (Ins() == this) SetIns(nullptr);
}

const GachaLootInfo* GachaManager::CheckLoot() const {
  const ResourceManager* rm = ResourceManager::Ins();
  if (!rm) return nullptr;
  // Needs one whole chest: an amount of 0.9 does not count as held.
  for (const GachaLootInfo& info : LootInfos)
    if (rm->HasResource(info.RT_Resource, 1, true)) return &info;
  return nullptr;
}

const GachaLootInfo* GachaManager::FindKind(const ResourceType* chest) const {
  for (const GachaLootInfo& info : LootInfos)
    if (info.RT_Resource == chest) return &info;
  return nullptr;
}

RolledLoot GachaManager::RollChests(const LootPool* pool, int n) {
  RolledLoot out;
  for (int i = 0; i < n; ++i) {
    auto rolled = LootManager::RollLoot(pool);
    if (!rolled) continue;
    // Each pick rolls its own amount, so an entry drawn twice for 3 and 5 ends up as one reward of
    // 8.
    for (const LootEntry* e : *rolled)
      if (e) LootManager::MergeLoot(out, e, e->GetLoot());
  }
  return out;
}

GachaManager::Opening GachaManager::OpenChests(const GachaLootInfo& info, bool openAll) {
  Opening o;
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm) return o;
  const double held = rm->GetAmount(info.RT_Resource);
  // Only whole chests open: with 3.7 held, openAll opens 3 and leaves 0.7, a single opening takes
  // 1. Zero or negative amounts open none.
  o.Chests = openAll ? static_cast<int>(std::max(0.0, std::trunc(held))) : (held >= 1 ? 1 : 0);
  o.Rewards = RollChests(info.LootPoolPtr, o.Chests);
  // The stat multiplier is applied inside the ledger, so the returned Rewards keep the amounts as
  // rolled.
  LootManager::PayLoot(o.Rewards, true);
  if (o.Chests <= 0) return o;  // less than a whole chest: nothing opened, nothing counted
  rm->ConsumeResource(info.RT_Resource, o.Chests);
  StatisticManager::AddStatistic(StatisticManager::StatisticTypes::OPENED_CHEST, "all", info.CountTowardsStatistics);
  return o;
}

}  // namespace ev
