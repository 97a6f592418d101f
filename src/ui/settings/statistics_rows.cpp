/*
 * Flattens the game's counters into label and value rows, with heading rows opening each group.
 * Build takes play time, waves, prestiges and chests from their own sources first, then goes
 * through the whole counter store once per statistic type. When the scene, area manager or skill
 * manager is absent, its heading still appears with no rows under it.
 */
#include "ui/settings/statistics_rows.h"

#include "core/game_time_tracker.h"
#include "core/helper.h"
#include "economy/resource_type.h"
#include "economy/stat_type.h"
#include "engine/asset_database.h"
#include "engine/scene.h"
#include "research/skill_manager.h"
#include "research/skill_type.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/zone_wave_records.h"

namespace ev {

namespace {
using Types = StatisticManager::StatisticTypes;
// Build casts 0 to 16 to the enum, so this must cover the highest enum value; a statistic of a
// type beyond it would not be listed.
constexpr int kTypeCount = 17;

// The settings' notation button formats its sample with the same two flags, so the sample matches
// the amounts listed here.
std::string Amount(double v) { return Helper::NumberString(v, true, true); }

// A statistic key as the player knows it: the display name of the asset it names, if any.
std::string KeyName(const std::string& id) {
  // Without a database the asset is null, each cast then gives null and the raw key is returned.
  // The same happens for an asset of another kind or one with an empty display name.
  AssetDatabase* db = AssetDatabase::Current();
  Asset* a = db ? db->Find(id) : nullptr;
  if (auto* r = dynamic_cast<ResourceType*>(a); r && !r->Name.empty()) return r->Name;
  if (auto* t = dynamic_cast<SkillType*>(a); t && !t->Name.empty()) return t->Name;
  if (auto* s = dynamic_cast<StatType*>(a); s && !s->Name.empty()) return s->Name;
  return id;
}

// The tracker's own text already holds the whole line, so it goes in as the label and the value
// stays empty. With no current scene no rows are added.
void PlayTime(std::vector<StatisticsRow>& rows) {
  Scene* scene = Scene::Current();
  if (!scene) return;
  // The install's count first, then the session's.
  for (bool session : {false, true})
    for (GameTimeTracker* t : scene->FindObjectsOfType<GameTimeTracker>(true))
      if (t->CurrentSessionOnly == session) rows.push_back({t->LabelText, "", false});
}
}  // namespace

// There is no default case, so a compiler that checks enum switches can point out a type added
// without a label.
const char* StatisticsRows::TypeLabel(Types type) {
  switch (type) {
    case Types::REFINED: return "Crafted";
    case Types::RESEARCHED: return "Research levels bought";
    case Types::KILLED: return "Enemies killed";
    case Types::DAMAGED: return "Enemies damaged";
    case Types::MINED: return "Mined";
    case Types::EARNED: return "Earned";
    case Types::PRESTIGED: return "Prestiges";
    case Types::STAT_GAIN: return "Stat gains from research";
    case Types::REACHED_WAVE: return "Waves reached";
    case Types::TAPS: return "Taps";
    case Types::REACHED_ZONE: return "Zones entered";
    case Types::REPEATABLE_TASKS_COMPLETED: return "Repeatable tasks done";
    case Types::BOMBS_USED: return "Bombs thrown";
    case Types::UNLOCKED_CHARACTER: return "Heroes unlocked";
    case Types::TIERED_UP_CHARACTER: return "Hero tiers gained";
    case Types::RANDOM: return "Random";
    case Types::OPENED_CHEST: return "Chests opened";
  }
  // Reached only by a value outside the cases above.
  return "?";
}

std::vector<StatisticsRow> StatisticsRows::Build() {
  std::vector<StatisticsRow> rows;
  rows.push_back({"Play time", "", true});
  PlayTime(rows);

  rows.push_back({"Highest wave per zone", "", true});
  if (const AreaManager* am = AreaManager::Ins()) {
    const ZoneWaveRecords* records = ZoneWaveRecords::Ins();
    for (int i = 0; i < am->AreaCount(); ++i) {
      const HeroesAreaInfo* zone = am->GetInfo(i);
      const int wave = records ? records->HighestIn(i) : 0;
      // Zones count from 0 but are shown from 1, so an unnamed zone at index 0 reads "Zone 1". A
      // highest wave of 0, also used when there are no records, shows as "-".
      rows.push_back({zone && !zone->Name.empty() ? zone->Name : "Zone " + std::to_string(i + 1),
                      wave > 0 ? Amount(wave) : "-"});
    }
  }

  rows.push_back({"Prestiges per track", "", true});
  // The counter is looked up by the asset's name, while the row prefers the display name; swapping
  // the two would read another key.
  if (const SkillManager* sm = SkillManager::Ins())
    for (const SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting})
      if (t) rows.push_back({t->Name.empty() ? t->name : t->Name, Amount(StatisticManager::GetStatistic(Types::PRESTIGED, t->name))});

  // A heading that carries a value itself, since this group has no rows of its own.
  rows.push_back({"Chests opened", Amount(StatisticManager::GetStatistic(Types::OPENED_CHEST, "all")), true});

  rows.push_back({"Every statistic", "", true});
  const auto& all = StatisticManager::Wrapper().statistics;
  // The outer loop fixes the order by type; within a type, rows keep the order of the store.
  for (int i = 0; i < kTypeCount; ++i) {
    const auto type = static_cast<Types>(i);
    const std::string label = TypeLabel(type);
    bool any = false;
    for (const StatisticManager::Statistic& s : all) {
      if (s.Type != type) continue;
      any = true;
      // The total, kept under "all" or an empty key, shows the bare label. Another key is
      // appended, as in "Enemies killed: " followed by the name KeyName finds.
      rows.push_back({s.ID == "all" || s.ID.empty() ? label : label + ": " + KeyName(s.ID), Amount(s.Value)});
    }
    // A type with no counters yet still gets one row, showing zero.
    if (!any) rows.push_back({label, Amount(0)});
  }
  return rows;
}

}  // namespace ev
