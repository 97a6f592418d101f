/*
 * Reads a research node from its authored data and works out the two values that change during
 * play: the price of a level and the maximum level. Load replaces unknown enum values by defaults,
 * leaves out stats without a type and marks a node with an unusable price as BrokenCost. GetCost
 * and ComputeScaledMaxLevel change nothing; SkillManager stores the computed maximum in the node
 * and keeps Level up to date.
 */
#include "research/skill_object.h"

#include <cmath>

#include "engine/log.h"
#include "research/skill_type.h"

namespace ev {

EV_REGISTER_ASSET(SkillObject, "SkillObject");

namespace {
// Accepts a value by name or by number. The position in names is the enum value, so the list must
// follow the enum's order: "MET_PREVIOUS" is found at index 3 and becomes value 3. An absent or
// null field gives the default silently; anything else that does not match gives it with a
// warning.
template <class E>
E ReadEnum(const json& f, const char* field, E def, const std::vector<const char*>& names, const std::string& owner) {
  auto it = f.find(field);
  if (it == f.end() || it->is_null()) return def;
  if (it->is_string()) {
    for (size_t i = 0; i < names.size(); ++i)
      if (*it == names[i]) return static_cast<E>(i);
  } else if (it->is_number_integer()) {
    int v = it->get<int>();
    if (v >= 0 && v < static_cast<int>(names.size())) return static_cast<E>(v);
  }
  Log::Warning(std::string("Unknown ") + field + " in " + owner + "; using the default");
  return def;
}
}  // namespace

void SkillObject::Load(const json& f, AssetDatabase& db) {
  ID = JsonGet<std::string>(f, "ID", name);
  Name = JsonGet<std::string>(f, "Name", name);
  Description = JsonGet<std::string>(f, "Description", "");
  Icon = JsonGet<std::string>(f, "Icon", "");
  Type = db.Ref<SkillType>(f, "Type", name);
  ButtonTemplate = JsonGet<std::string>(f, "ButtonTemplate", "");
  MaxLevel = JsonGet<int>(f, "MaxLevel", 10);
  ExtraMaxLevelPerSkillLevel = JsonGet<int>(f, "ExtraMaxLevelPerSkillLevel", 0);
  ExtraMaxLevelPerPrestigeLevel = JsonGet<int>(f, "ExtraMaxLevelPerPrestigeLevel", 0);
  Stats.clear();
  if (auto it = f.find("Stats"); it != f.end() && it->is_array()) {
    for (auto& s : *it) {
      Stat stat = Stat::FromJson(s, &db, name);
      if (!stat.Type) {
        Log::Warning("Skipping a stat of " + name + ": its stat type is missing");
        continue;
      }
      Stats.push_back(stat);
    }
  }
  RequiredSkillLevel = JsonGet<int>(f, "RequiredSkillLevel", 0);
  RequiredSkillPrestigeLevel = JsonGet<int>(f, "RequiredSkillPrestigeLevel", 0);
  RequiredEventParticipations = JsonGet<int>(f, "RequiredEventParticipations", 0);
  VisibilityType = ReadEnum(f, "VisibilityType", VisibilityTypes::ALWAYS,
                            {"MET_RESOURCES", "MET_LEVEL", "MET_PRESTIGE", "MET_PREVIOUS", "MET_LEVEL_AND_PRESTIGE",
                             "MET_PREVIOUS_AND_PRESTIGE", "MET_PREVIOUS_AND_LEVEL",
                             "MET_PREVIOUS_AND_LEVEL_AND_PRESTIGE", "ALWAYS", "MET_EVENT_PARTICIPATION"},
                            name);
  HiddenUntilPreviousUnlocked = JsonGet<bool>(f, "HiddenUntilPreviousUnlocked", false);
  PreviousSkillLevelReq = JsonGet<int>(f, "PreviousSkillLevelReq", 0);
  // The authored entries are counted separately because a shorter parsed list is the only sign of
  // a dropped one: two authored and one parsed means part of the price is gone.
  const size_t authoredCosts = f.contains("ResourceCost") && f["ResourceCost"].is_array() ? f["ResourceCost"].size() : 0;
  ResourceCost = ResourceData::ListFromJson(f, "ResourceCost", db, name);
  BrokenCost = ResourceCost.size() != authoredCosts;
  if (BrokenCost) Log::Warning("Research " + name + " has a price in a missing resource; it cannot be bought");
  // A negative price would pay the player for buying.
  for (const ResourceData& c : ResourceCost)
    if (!(c.Amount >= 0) || !std::isfinite(c.Amount)) {
      // NaN ends up here too, since it fails every comparison, and isfinite catches infinity. One
      // bad entry blocks the whole node, so the loop can stop.
      Log::Warning("Research " + name + " has a negative or unreadable price in " + c.TempID + "; it cannot be bought");
      BrokenCost = true;
      break;
    }
  // Without an array the growth already held stays, by default the single linear entry. An empty
  // array, however, clears it.
  if (auto it = f.find("ResourceGrowth"); it != f.end() && it->is_array()) {
    ResourceGrowth.clear();
    for (auto& r : *it) ResourceGrowth.push_back(ResourceScale::FromJson(r, name));
  }
  DisplayFormat = ReadEnum(f, "DisplayFormat", DisplayFormats::SHARED, {"SHARED", "SINGLE_WIDE", "SINGLE_NARROW"}, name);
  Level = 0;
  // Holds only until RebuildPlayerStats computes the maximum from the track's level and prestige.
  ScaledMaxLevel = MaxLevel;
  IsAvailable = false;
}

std::vector<ResourceData> SkillObject::GetCost(int level) const {
  std::vector<ResourceData> out;
  out.reserve(ResourceCost.size());
  for (const ResourceData& c : ResourceCost) {
    // Each price grows from the authored base and not from the previous level's price. The copy
    // keeps the entry's other fields. BrokenCost is not consulted here, so callers have to check
    // it.
    ResourceData r = c;
    r.Amount = ResourceScale::Grow(c.Amount, level, ResourceGrowth);
    out.push_back(r);
  }
  return out;
}

// Example: MaxLevel 10, 2 per track level and 5 per prestige, at track level 4 and prestige 1,
// gives 10 + 8 + 5 = 23. Without a track only MaxLevel counts.
int SkillObject::ComputeScaledMaxLevel() const {
  const int level = Type ? Type->Level() : 0;
  const int prestige = Type ? Type->PrestigeLevel() : 0;
  return MaxLevel + ExtraMaxLevelPerSkillLevel * level + ExtraMaxLevelPerPrestigeLevel * prestige;
}

}  // namespace ev
