// A gate: the target is within the attack range (or a custom range), or alive.
#pragma once
#include "combat/action.h"

namespace ev {

class A_Condition : public EntityActions::Action {
 public:
  enum class ConditionTypes : int32_t { DEFAULT_RANGE = 0, CUSTOM_RANGE = 1, TARGET_ALIVE = 2 };
  ConditionTypes ConditionType = ConditionTypes::DEFAULT_RANGE;
  float CustomRangeVal = 0;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity* entity) override;
};

}  // namespace ev
