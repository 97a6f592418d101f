// A research node: levels up to a maximum that can grow with its track's level and
// prestige, a price that grows with the level, and stat records granted per level.
// Level, ScaledMaxLevel and IsAvailable are run-time state rebuilt at every start.
#pragma once
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "economy/resource_scale.h"
#include "economy/stat.h"
#include "engine/asset_database.h"

namespace ev {

class SkillType;

class SkillObject : public Asset {
 public:
  enum class VisibilityTypes : int32_t {
    MET_RESOURCES = 0,
    MET_LEVEL = 1,
    MET_PRESTIGE = 2,
    MET_PREVIOUS = 3,
    MET_LEVEL_AND_PRESTIGE = 4,
    MET_PREVIOUS_AND_PRESTIGE = 5,
    MET_PREVIOUS_AND_LEVEL = 6,
    MET_PREVIOUS_AND_LEVEL_AND_PRESTIGE = 7,
    ALWAYS = 8,
    MET_EVENT_PARTICIPATION = 9,
  };
  enum class DisplayFormats : int32_t { SHARED = 0, SINGLE_WIDE = 1, SINGLE_NARROW = 2 };

  std::string ID;
  std::string Name, Description, Icon;
  SkillType* Type = nullptr;
  std::string ButtonTemplate;  // prefab name
  int32_t MaxLevel = 10;
  int32_t ExtraMaxLevelPerSkillLevel = 0;
  int32_t ExtraMaxLevelPerPrestigeLevel = 0;
  StatList Stats;
  int32_t RequiredSkillLevel = 0;          // as shown (1-based)
  int32_t RequiredSkillPrestigeLevel = 0;
  int32_t RequiredEventParticipations = 0;
  VisibilityTypes VisibilityType = VisibilityTypes::ALWAYS;
  bool HiddenUntilPreviousUnlocked = false;
  int32_t PreviousSkillLevelReq = 0;  // -1: the previous node's maximum
  std::vector<ResourceData> ResourceCost;
  std::vector<ResourceScale> ResourceGrowth{ResourceScale{ResourceScale::ScaleTypes::LINEAR, 0, 1.0f}};
  DisplayFormats DisplayFormat = DisplayFormats::SHARED;

  // Run time.
  bool IsAvailable = false;
  int32_t Level = 0;
  int32_t ScaledMaxLevel = 10;
  // A price entry named a resource that does not exist: the node is never sold, rather
  // than being sold for less than its authored price.
  bool BrokenCost = false;

  void Load(const json& fields, AssetDatabase& db) override;

  // One entry per base cost, each grown to the given level.
  std::vector<ResourceData> GetCost(int level) const;
  std::vector<ResourceData> NextCost() const { return GetCost(Level + 1); }
  // MaxLevel + per-level growth x track level + per-prestige growth x track prestige level.
  int ComputeScaledMaxLevel() const;
  bool GrowsMaxLevel() const { return ExtraMaxLevelPerSkillLevel > 0 || ExtraMaxLevelPerPrestigeLevel > 0; }
};

}  // namespace ev
