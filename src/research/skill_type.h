// A research track (Strength, Mining, Crafting): its experience, level, highest level and
// prestige level all live in the ledger. The track keeps its level in step with its
// experience on its own, whoever adds the experience.
#pragma once
#include <string>

#include "engine/asset_database.h"

namespace ev {

class ResourceType;

class SkillType : public Asset {
 public:
  std::string Name;
  std::string Icon;
  std::string LockedIconPrevious, LockedIconLevel, LockedIconPrestige;
  ResourceType* RT_EXP = nullptr;
  ResourceType* RT_Level = nullptr;  // 0-based, shown as level + 1
  ResourceType* RT_Level_Highest = nullptr;
  ResourceType* RT_PrestigeLevel = nullptr;

  void Load(const json& fields, AssetDatabase& db) override;
  // Subscribes to the experience resource's updates.
  void AfterLoad(AssetDatabase& db) override;

  // level = Helper::GetLevel(experience), stored (statistic replaced, update raised) and
  // carried into the highest level when it goes above it.
  void UpdateLevelFromEXP();

  // Ledger values as stored; 0 without a ledger or a resource.
  int Level() const;
  int PrestigeLevel() const;
  double EXP() const;
};

}  // namespace ev
