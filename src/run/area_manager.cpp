/*
 * Holds the zone list read from the prefab and the index of the zone being fought in. Deserialize
 * has to run before Awake, because Awake checks the stored index against the length of the list.
 * Awake also connects two outside users to this object, the progress reset and the combat code's
 * question for the current zone's currency, and OnDestroy disconnects them. The getters check
 * their indexes and answer null instead of reading past a list. After start-up, LoadArea is the
 * one method here that moves the index.
 */
#include "run/area_manager.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/prefab.h"
#include "run/area_info.h"
#include "run/run_links.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(AreaManager, "AreaManager");

namespace {
using Stats = StatisticManager::StatisticTypes;
}

Event<>& AreaManager::OnAreaChanged() {
  static Event<> e;
  return e;
}

void AreaManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Areas.clear();
  for (HeroesAreaInfo* a : db.RefList<HeroesAreaInfo>(f, "Areas", "AreaManager")) {
    // A zone twice would be two places for one zone: its progress and its unlock would split.
    if (std::find(Areas.begin(), Areas.end(), a) != Areas.end()) {
      Log::Warning("Zone " + a->name + " is listed twice in AreaManager; the repeat is left out");
      continue;
    }
    Areas.push_back(a);
  }
  AreaResources.clear();
  if (auto it = f.find("AreaResources"); it != f.end() && it->is_array()) {
    for (const auto& entry : *it) {
      AreaResource r;
      if (entry.is_object()) r.ResourcesInArea = db.RefList<ResourceType>(entry, "ResourcesInArea", "AreaManager");
      // An entry that is not an object still adds an empty list, so the entries after it keep
      // their own zone's index.
      AreaResources.push_back(std::move(r));
    }
  }
}

void AreaManager::Awake() {
  SetIns(this);
  if (Areas.empty()) Log::Warning("AreaManager has no zones; the fight has no spawn lists");
  const int stored = PreferenceStore::Current().GetInt(kZoneKey, 0);
  // A stored index that names no zone (content shrank, a damaged store) falls back to the
  // first zone rather than reading past the list.
  if (stored < 0 || stored >= AreaCount()) {
    if (!Areas.empty())
      Log::Warning("Stored zone " + std::to_string(stored) + " is not in the zone list; using zone 0");
    CurrentAreaIndex = 0;
  } else {
    CurrentAreaIndex = stored;
  }
  ProgressReset::Set(&progressReset);
  // The lambda captures nothing and asks for the manager at each call, so it holds no pointer that
  // could outlive this object.
  CombatContext::SetZoneCurrencyProvider([]() -> ResourceType* {
    AreaManager* am = AreaManager::Ins();
    HeroesAreaInfo* info = am ? am->GetCurrentInfo() : nullptr;
    return info ? info->SoftCurrency : nullptr;
  });
}

void AreaManager::OnDestroy() {
  // Each registration is withdrawn only while it still belongs to this object; a manager that has
  // taken over since keeps its own.
  if (Ins() == this) {
    SetIns(nullptr);
    CombatContext::SetZoneCurrencyProvider(nullptr);
  }
  if (ProgressReset::Current() == &progressReset) {
    ProgressReset::Set(nullptr);
  }
}

std::string AreaManager::ClosedReason(int index) {
  if (index > 0 && index == RunLinks::TournamentZone() && !RunLinks::InTournament()) return "Only during a tournament";
  return "";
}

bool AreaManager::RequirementsHeld(int index) const {
  const HeroesAreaInfo* info = GetInfo(index);
  if (!info) return false;
  const ResourceManager* rm = ResourceManager::Ins();
  // An amount of zero or less counts as held. Without a resource manager, a positive amount fails.
  for (const ResourceData& r : info->Requirements)
    if (r.Amount > 0 && !(rm && rm->HasResource(r.Type, r.Amount, false))) return false;
  return true;
}

HeroesAreaInfo* AreaManager::GetInfo(int index) const {
  if (index < 0 || index >= AreaCount()) return nullptr;
  return Areas[static_cast<size_t>(index)];
}

HeroesAreaInfo* AreaManager::GetCurrentInfo() const {
  // The index is static and public, so it can disagree with this list; the first zone then stands
  // in.
  if (HeroesAreaInfo* info = GetInfo(CurrentAreaIndex)) return info;
  return Areas.empty() ? nullptr : Areas.front();
}

ResourceType* AreaManager::GetZoneResource(int zoneIndex, int resourceIndex) const {
  if (zoneIndex < 0 || zoneIndex >= static_cast<int>(AreaResources.size())) return nullptr;
  const auto& list = AreaResources[static_cast<size_t>(zoneIndex)].ResourcesInArea;
  if (resourceIndex < 0 || resourceIndex >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(resourceIndex)];
}

void AreaManager::LoadArea(int index) {
  if (index < 0 || index >= AreaCount()) {
    Log::Warning("area index out of bounds");
    return;
  }
  // The wave is reset while the old zone is still current. The listeners raised below already find
  // the new index set and stored.
  if (WaveManager* wm = WaveManager::Ins()) wm->ResetWave();
  CurrentAreaIndex = index;
  StatisticManager::AddStatistic(Stats::REACHED_ZONE, "all", 1);
  PreferenceStore::Current().SetInt(kZoneKey, index);
  OnAreaChanged().Raise();
  CombatContext::OnZoneChanged().Raise();
  // The maximum is kept 1-based: entering index 4 stores 5 unless 5 or more is there already.
  if (StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max") < index + 1)
    StatisticManager::SetStatistic(Stats::REACHED_ZONE, "max", index + 1);
}

}  // namespace ev
