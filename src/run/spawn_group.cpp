/*
 * Loads the three asset types that describe what a wave releases, and answers the questions asked
 * of them per wave. A SpawnGroup refers to EntityGroupData assets, and each of those refers to one
 * EntityGroup, an ordered list of enemy kinds with weights. Load repairs values that would break
 * the later arithmetic and warns about them, so the const methods can divide and index without
 * checking again. The order of the enemy list matters, because GetWindow moves a range of indices
 * along it as the waves rise.
 */
#include "run/spawn_group.h"

#include <algorithm>
#include <cmath>

#include "combat/aura_object.h"
#include "engine/prefab.h"
#include "run/run_json.h"

namespace ev {

EV_REGISTER_ASSET(EntityGroup, "EntityGroup");
EV_REGISTER_ASSET(EntityGroupData, "EntityGroupData");
EV_REGISTER_ASSET(SpawnGroup, "SpawnGroup");

namespace {
// Accepts a ready-made number, taken as it is, or an array of flag names that are combined:
// ["PUSHABLE", "IMMUNE"] gives 1 | 4 = 5. An unknown name is reported and skipped while the rest
// still count, and an empty array gives 0, not the default.
Entity::StatusTypes ReadStatus(const json& f, const char* field, Entity::StatusTypes def, const std::string& owner) {
  auto it = f.find(field);
  if (it == f.end() || it->is_null()) return def;
  if (it->is_number_integer()) return static_cast<Entity::StatusTypes>(it->get<int>());
  if (it->is_array()) {
    static const std::vector<std::pair<std::string, int>> names = {
        {"NONE", 0}, {"PUSHABLE", 1}, {"THROWABLE", 2}, {"IMMUNE", 4}, {"UNTARGETABLE", 8}, {"UNINTERRUPTIBLE", 16}};
    int bits = 0;
    for (const auto& v : *it) {
      bool known = false;
      if (v.is_string())
        for (const auto& [n, b] : names)
          if (n == v.get<std::string>()) {
            bits |= b;
            known = true;
          }
      if (!known) Log::Warning("Unknown status flag " + v.dump() + " in " + owner);
    }
    return static_cast<Entity::StatusTypes>(bits);
  }
  Log::Warning(std::string("Status field ") + field + " in " + owner + " is not readable; using the default");
  return def;
}
// A draw weight: -1 (always included by multi-rolls) or 0 and above; anything below -1 would
// make a draw's sum negative, so it is never drawn (0), with a warning.
int32_t ReadWeight(const json& f, int32_t def, const std::string& owner) {
  int32_t w = JsonGet<int32_t>(f, "Weight", def);
  if (w < -1) {
    Log::Warning(owner + " has weight " + std::to_string(w) + "; it is never drawn");
    w = 0;
  }
  return w;
}
}  // namespace

void EntityGroup::Load(const json& f, AssetDatabase& db) {
  // A repeated load replaces the list instead of adding to it.
  Entities.clear();
  auto it = f.find("Entities");
  if (it == f.end() || !it->is_array()) return;
  for (const auto& e : *it) {
    if (!e.is_object()) continue;
    EntityList entry;
    entry.Weight = JsonGet<int32_t>(e, "Weight", 1);
    entry.Entity = db.Ref<Prefab>(e, "Entity", name);
    // A missing kind is dropped rather than kept as a hole the spawner would draw.
    if (!entry.Entity) continue;
    // Below -1 (the always-included mark) a weight would make the draw's sum negative.
    if (entry.Weight < -1 || entry.Weight == 0) {
      Log::Warning("Enemy list " + name + ": " + entry.Entity->name + " has weight " + std::to_string(entry.Weight) +
                   "; it is never drawn");
      // The entry stays in the list at weight 0, because removing it would shift the indices that
      // GetWindow counts.
      entry.Weight = 0;
    }
    Entities.push_back(entry);
  }
  // The second test also catches a list holding only -1 and 0 weights, which has kinds but nothing
  // a weighted draw could pick.
  if (Entities.empty()) Log::Warning("Enemy list " + name + " has no enemy kinds");
  else if (std::none_of(Entities.begin(), Entities.end(), [](const EntityList& e) { return e.Weight > 0; }))
    Log::Warning("Enemy list " + name + " has no enemy with a weight above 0; its groups release nothing, as an empty "
                 "list does");
}

void EntityGroupData::Load(const json& f, AssetDatabase& db) {
  EntityListReference = db.Ref<EntityGroup>(f, "EntityListReference", name);
  // Each field passes its present value as the default, so a field left out of the JSON keeps what
  // the asset already holds.
  Shape = runjson::Enum(f, "Shape", Shape,
                        {{"CIRCLE", SpawnShapes::CIRCLE}, {"RECT", SpawnShapes::RECT},
                         {"FILLED_CIRCLE", SpawnShapes::FILLED_CIRCLE}},
                        name);
  Weight = ReadWeight(f, Weight, name);
  SpawnShapeMaxSize = runjson::FloatPair(f, "SpawnShapeMaxSize", SpawnShapeMaxSize);
  UnitsPerRound = runjson::FloatPair(f, "UnitsPerRound", UnitsPerRound);
  MaxUnitsPerRound = runjson::FloatPair(f, "MaxUnitsPerRound", MaxUnitsPerRound);
  WavesUntilTierIncrease = JsonGet<int32_t>(f, "WavesUntilTierIncrease", WavesUntilTierIncrease);
  UnitsProgressionThreshold = JsonGet<float>(f, "UnitsProgressionThreshold", UnitsProgressionThreshold);
  SpawnRangeX = JsonGet<float>(f, "SpawnRangeX", SpawnRangeX);
  SpawnRangeY = JsonGet<float>(f, "SpawnRangeY", SpawnRangeY);
  SpawnDelay = JsonGet<float>(f, "SpawnDelay", SpawnDelay);
  MinSpread = JsonGet<int32_t>(f, "MinSpread", MinSpread);
  MaxSpread = JsonGet<int32_t>(f, "MaxSpread", MaxSpread);
  SpreadWaveIncrement = JsonGet<int32_t>(f, "SpreadWaveIncrement", SpreadWaveIncrement);
  // The window must never be empty and the wave step never divide by zero.
  if (MinSpread < 1 || MaxSpread < 1) {
    // Tested after both are read, so one warning covers either of them.
    Log::Warning("Entity group " + name + " has a spread below 1; using 1");
    MinSpread = std::max(1, MinSpread);
    MaxSpread = std::max(1, MaxSpread);
  }
  if (SpreadWaveIncrement < 1) {
    Log::Warning("Entity group " + name + " has a SpreadWaveIncrement below 1; using 1");
    SpreadWaveIncrement = 1;
  }
  if (UnitsProgressionThreshold <= 0) {
    Log::Warning("Entity group " + name + " has a UnitsProgressionThreshold of 0 or less; using 1");
    // GetTierBand divides by this; 0 would give 0/0 on the first wave of a tier. With 1 the
    // progress rises over the whole tier.
    UnitsProgressionThreshold = 1;
  }
  if (!EntityListReference) Log::Warning("Entity group " + name + " has no enemy list; it releases nothing");
}

// Splits the wave count into completed tiers and the progress within the present one. With 10
// waves per tier and a threshold of 0.5, wave 23 gives tier bonus 2 and 0.3 / 0.5 = 0.6 progress;
// from wave 25 progress stays at 1 until wave 30 starts the next tier at 0.
EntityGroupData::TierBand EntityGroupData::GetTierBand(int wave) const {
  TierBand band;
  const int k = WavesUntilTierIncrease;
  // Load does not limit this field, so a step below 1 is caught here, before the division, and
  // returns the default band.
  if (k < 1) return band;
  band.tierBonus = wave / k;
  const float frac = static_cast<float>(wave % k) / static_cast<float>(k);
  band.progress = std::clamp(frac / UnitsProgressionThreshold, 0.0f, 1.0f);
  return band;
}

// Blends both ends of the range by p, normally the progress from GetTierBand: 0 gives
// UnitsPerRound and 1 gives MaxUnitsPerRound.
Vec2 EntityGroupData::UnitRange(float p) const {
  return {Lerp(UnitsPerRound.x, MaxUnitsPerRound.x, p), Lerp(UnitsPerRound.y, MaxUnitsPerRound.y, p)};
}

// Returns the half-open index range [start, end) of the enemy kinds open at this wave. With 10
// kinds, MinSpread 2, MaxSpread 4 and an increment of 5, wave 12 reaches 2 + 2 = 4 and gives [0,
// 4), wave 30 reaches 8 and gives [4, 8), and wave 60 reaches 14, is cut to 10 and gives [6, 10).
std::pair<int, int> EntityGroupData::GetWindow(int curWaveCount, int extraShift) const {
  // In 64 bits: extreme waves and authored shifts must not overflow the sum.
  const int64_t n = EntityListReference ? static_cast<int64_t>(EntityListReference->Entities.size()) : 0;
  const int64_t s = std::max(0, curWaveCount) / SpreadWaveIncrement;
  const int64_t reach = int64_t{extraShift} + s + MinSpread;
  const int64_t end = std::min(reach, n);
  // The width is taken from the uncut reach, so once the list runs out the window rests on its
  // last MaxSpread kinds instead of shrinking.
  const int64_t start = std::max<int64_t>(0, end - std::min<int64_t>(reach, MaxSpread));
  // A strongly negative shift can put end below 0; raising it to start makes the range empty.
  return {static_cast<int>(start), static_cast<int>(std::max(start, end))};
}

// The pointers lead into the enemy list's own vector, so they hold only until that list is loaded
// again. Entries of weight 0 are included; leaving them out is up to the draw.
std::vector<const EntityList*> EntityGroupData::GetAvailableEntities(int curWaveCount, int extraShift) const {
  std::vector<const EntityList*> out;
  if (!EntityListReference) return out;
  const auto [start, end] = GetWindow(curWaveCount, extraShift);
  for (int i = start; i < end; ++i) out.push_back(&EntityListReference->Entities[static_cast<size_t>(i)]);
  return out;
}

void SpawnGroup::Load(const json& f, AssetDatabase& db) {
  Weight = ReadWeight(f, Weight, name);
  SpawnType = runjson::Enum(f, "SpawnType", SpawnType, {{"ALL", SpawnTypes::ALL}, {"SINGLE", SpawnTypes::SINGLE}}, name);
  AllowedWaves = runjson::IntPair(f, "AllowedWaves", AllowedWaves);
  Groups = db.RefList<EntityGroupData>(f, "Groups", name);
  ChanceChampion = JsonGet<int32_t>(f, "ChanceChampion", ChanceChampion);
  ChanceBoss = JsonGet<int32_t>(f, "ChanceBoss", ChanceBoss);
  MaxChampionCount = JsonGet<int32_t>(f, "MaxChampionCount", MaxChampionCount);
  MaxBossCount = JsonGet<int32_t>(f, "MaxBossCount", MaxBossCount);
  ExtraIDShiftChampion = JsonGet<int32_t>(f, "ExtraIDShiftChampion", ExtraIDShiftChampion);
  ExtraIDShiftBoss = JsonGet<int32_t>(f, "ExtraIDShiftBoss", ExtraIDShiftBoss);
  ExtraStatScalingChampion = JsonGet<float>(f, "ExtraStatScalingChampion", ExtraStatScalingChampion);
  ExtraStatScalingBoss = JsonGet<float>(f, "ExtraStatScalingBoss", ExtraStatScalingBoss);
  ExtraHealthMultChampion = JsonGet<float>(f, "ExtraHealthMultChampion", ExtraHealthMultChampion);
  ExtraHealthMultBoss = JsonGet<float>(f, "ExtraHealthMultBoss", ExtraHealthMultBoss);
  OverrideChampionStatus = JsonGet<bool>(f, "OverrideChampionStatus", OverrideChampionStatus);
  OverrideBossStatus = JsonGet<bool>(f, "OverrideBossStatus", OverrideBossStatus);
  // Read whether or not the matching override flag is set.
  CustomChampionStatus = ReadStatus(f, "CustomChampionStatus", CustomChampionStatus, name);
  CustomBossStatus = ReadStatus(f, "CustomBossStatus", CustomBossStatus, name);
  ForcedChampionAuras = db.RefList<AuraObject>(f, "ForcedChampionAuras", name);
  ForcedBossAuras = db.RefList<AuraObject>(f, "ForcedBossAuras", name);
  if (Groups.empty()) Log::Warning("Spawn group " + name + " has no entity groups; it releases nothing");
}

// Both limits are inclusive and -1 leaves that side open: {5, -1} allows wave 5 and later, {-1,
// 20} allows everything up to 20.
bool SpawnGroup::AllowedAt(int w) const {
  return (AllowedWaves.first == -1 || AllowedWaves.first <= w) && (AllowedWaves.second == -1 || AllowedWaves.second >= w);
}

}  // namespace ev
