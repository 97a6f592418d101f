// One authored task: the statistic that measures it, its goal and its rewards. Read-only
// at run time; progress lives in the task manager's records.
#pragma once
#include <string>
#include <vector>

#include "core/statistic_manager.h"
#include "economy/resource_data.h"
#include "engine/asset_database.h"

namespace ev {

class ResourceType;
class SkillType;
class StatType;
class TutorialStep;

class TaskData : public Asset {
 public:
  enum class TaskStates : int32_t { NEW = 0, IN_PROGRESS = 1, COMPLETE = 2 };

  std::string ID;
  StatisticManager::StatisticTypes Type = StatisticManager::StatisticTypes::RANDOM;
  std::string TaskIcon;
  std::string Description;
  bool TotalValue = false;
  double ScalingValue = 12;
  std::string UpgradeID;
  double GoalValue = 0;
  int32_t ValueOffset = 0;
  ResourceType* Resource = nullptr;  // authored as "ResourceType"
  SkillType* Skill = nullptr;        // authored as "SkillType"
  StatType* Stat = nullptr;          // authored as "StatType"
  std::string CharacterID = "any";
  int32_t MinZoneRequirement = 0;
  TutorialStep* TutorialStepPtr = nullptr;
  std::vector<ResourceData> Rewards;
  // False when the authored type named no known statistic: such a task is never current.
  bool KnownType = true;

  void Load(const json& fields, AssetDatabase& db) override;
};

}  // namespace ev
