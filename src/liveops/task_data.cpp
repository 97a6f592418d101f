/*
 * Fills one task from its authored fields. An unknown statistic or an unusable scaling value is
 * replaced by a default with a warning rather than failing the load, and KnownType then lets the
 * task manager leave the task out of its lists.
 */
#include "liveops/task_data.h"

#include "economy/resource_type.h"
#include "economy/stat_type.h"
#include "liveops/tutorial_step.h"
#include "research/skill_type.h"

namespace ev {

EV_REGISTER_ASSET(TaskData, "TaskData");

void TaskData::Load(const json& f, AssetDatabase& db) {
  // The asset's own name stands in for a missing ID.
  ID = JsonGet<std::string>(f, "ID", name);
  const std::string typeName = JsonGet<std::string>(f, "Type", "RANDOM");
  KnownType = StatisticManager::TypeFromName(typeName, Type);
  if (!KnownType) {
    Log::Warning("Task " + ID + " names an unknown statistic \"" + typeName + "\"; it is left out");
    // RANDOM can also be authored on purpose; only KnownType tells the two cases apart.
    Type = StatisticManager::StatisticTypes::RANDOM;
  }
  TaskIcon = JsonGet<std::string>(f, "TaskIcon", "");
  Description = JsonGet<std::string>(f, "Description", "");
  TotalValue = JsonGet<bool>(f, "TotalValue", false);
  ScalingValue = JsonGet<double>(f, "ScalingValue", 12);
  // Written as a negated comparison so that NaN is caught too; the task manager divides by this
  // value.
  if (!(ScalingValue > 0)) {
    Log::Warning("Task " + ID + " has a ScalingValue that is not above 0; using 12");
    ScalingValue = 12;
  }
  UpgradeID = JsonGet<std::string>(f, "UpgradeID", "");
  GoalValue = JsonGet<double>(f, "GoalValue", 0);
  ValueOffset = JsonGet<int32_t>(f, "ValueOffset", 0);
  Resource = db.Ref<ResourceType>(f, "ResourceType", name);
  Skill = db.Ref<SkillType>(f, "SkillType", name);
  Stat = db.Ref<StatType>(f, "StatType", name);
  CharacterID = JsonGet<std::string>(f, "CharacterID", "any");
  MinZoneRequirement = JsonGet<int32_t>(f, "MinZoneRequirement", 0);
  TutorialStepPtr = db.Ref<TutorialStep>(f, "TutorialStepPtr", name);
  Rewards = ResourceData::ListFromJson(f, "Rewards", db, name);
}

}  // namespace ev
