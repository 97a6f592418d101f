/*
 * Opens or locks a crafting station and pays out its finished runs. One check recomputes
 * IsAvailable and the requirement text from the reached zone, the crafting level and the prestige
 * level; it runs in Awake, in Start and whenever a watched resource or the zone statistic changes.
 * AdditionalRequirement reads the stored flag, so the base class's queue test goes by the last
 * check. The watches live from OnEnable to OnDisable.
 */
#include "production/crafting_processor.h"

#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "economy/stat_type.h"
#include "engine/prefab.h"
#include "production/refinery.h"
#include "research/skill_manager.h"
#include "research/skill_type.h"

namespace ev {

EV_REGISTER_COMPONENT(CraftingProcessor, "CraftingProcessor");

void CraftingProcessor::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  // Must run first: it fills TypeID, which the owner labels below are built from.
  ReadProcessorFields(f, db);
  SuccessChance = JsonGet<float>(f, "SuccessChance", SuccessChance);
  AvailableZone = JsonGet<int32_t>(f, "AvailableZone", AvailableZone);
  ST_RefineryOutput = db.Ref<StatType>(f, "ST_RefineryOutput", "station " + TypeID);
  ShowLock = JsonGet<bool>(f, "ShowLock", ShowLock);
  SKT_Crafting = db.Ref<SkillType>(f, "SKT_Crafting", "station " + TypeID);
}

void CraftingProcessor::Awake() {
  Processor::Awake();
  CheckAvailability();
}

void CraftingProcessor::OnEnable() {
  Processor::OnEnable();
  // Starting from an empty list keeps a repeated enable from running the check twice for one
  // change.
  resourceWatch.clear();
  for (const auto* list : {&ResourceInput, &ResourceOutput})
    for (const ResourceData& r : *list)
      if (r.Type)
        resourceWatch.emplace_back(r.Type->OnResourceUpdated, [this](ResourceType* t) { CheckAvailability(t); });
  // What opens the station changes elsewhere too: the track's level and prestige, the zone
  // reached. Without these a station would stay locked until one of its own resources moved.
  const SkillManager* sm = SkillManager::Ins();
  // The station's own track goes before the research manager's. CheckAvailability picks its track
  // in the same order; if the two differed, the station would watch one track and be judged by
  // another.
  if (const SkillType* track = SKT_Crafting ? SKT_Crafting : sm ? sm->SKT_Crafting : nullptr)
    for (ResourceType* t : {track->RT_Level, track->RT_PrestigeLevel})
      if (t) resourceWatch.emplace_back(t->OnResourceUpdated, [this](ResourceType* r) { CheckAvailability(r); });
  statisticWatch = Subscription(StatisticManager::OnStatisticChanged(), [this](StatisticManager::StatisticTypes s) {
    if (s == StatisticManager::StatisticTypes::REACHED_ZONE) CheckAvailability(nullptr);
  });
}

void CraftingProcessor::OnDisable() {
  Processor::OnDisable();
  resourceWatch.clear();
  statisticWatch.Reset();
}

void CraftingProcessor::Start() {
  Processor::Start();
  CheckAvailability();
}

// Which resource changed does not matter, as every requirement is checked again; the zone watch
// therefore passes null.
void CraftingProcessor::CheckAvailability(ResourceType*) {
  CheckAvailability();
  TriggerUpdate();
}

void CraftingProcessor::CheckAvailability() {
  if (contentError || TypeID.empty()) {
    IsAvailable = false;
    requirementsText = "Unavailable";
    return;
  }
  using Stats = StatisticManager::StatisticTypes;
  auto colour = [](bool met) { return met ? "green" : "white"; };
  std::string text = "Requirements:\n\n";

  double zone = StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max");
  // A statistic of 0 counts as zone 1, so AvailableZone 1 is met before any zone is recorded.
  if (zone == 0) zone = 1;
  const bool zoneMet = zone >= AvailableZone;
  if (AvailableZone > 0)
    text += std::string("<color=") + colour(zoneMet) + ">Zone " + std::to_string(AvailableZone) + " access</color>\n";

  const SkillManager* sm = SkillManager::Ins();
  const SkillType* crafting = SKT_Crafting ? SKT_Crafting : sm ? sm->SKT_Crafting : nullptr;
  const int prestige = crafting ? crafting->PrestigeLevel() : 0;
  const bool prestigeMet = prestige >= RequiredPrestigeLevel;
  if (RequiredPrestigeLevel > 0)
    text += std::string("<color=") + colour(prestigeMet) + ">Crafting prestige level " +
            std::to_string(RequiredPrestigeLevel) + "</color>\n";

  const int level = crafting ? crafting->Level() : 0;  // stored from 0, shown from 1
  // RequiredLevel 3 is met at stored level 2, since 2 + 1 >= 3. Without a track the level counts
  // as 0, which still meets RequiredLevel 1.
  const bool levelMet = level + 1 >= RequiredLevel;
  if (RequiredLevel > 0)
    text += std::string("<color=") + colour(levelMet) + ">Crafting level " + std::to_string(RequiredLevel) +
            "</color>\n";

  requirementsText = text;
  IsAvailable = zoneMet && prestigeMet && levelMet;
}

// A locked station takes no runs at all, single ones included.
bool CraftingProcessor::AdditionalRequirement() const { return IsAvailable && HasResources(); }

void CraftingProcessor::_OnTimerCollected(const TimeData&) {
  std::vector<ResourceData> paid;
  // REFINED grows by the amounts reported in paid, not by ResourceOutput, and stays unchanged when
  // PayOutputs returns false.
  if (!Refinery::PayOutputs(ResourceOutput, SuccessChance, StatValue(ST_RefineryOutput), &paid)) return;
  for (const ResourceData& p : paid)
    StatisticManager::AddStatistic(StatisticManager::StatisticTypes::REFINED, TypeID, p.Amount);
}

}  // namespace ev
