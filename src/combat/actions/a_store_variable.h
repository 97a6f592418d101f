// Keeps the target's position in the skill's TempData (prefix + "TARGET_POSITION").
#pragma once
#include <string>

#include "combat/action.h"

namespace ev {

class A_StoreVariable : public EntityActions::Action {
 public:
  enum class VariableTypes : int32_t { TARGET_POSITION = 0 };
  VariableTypes VariableType = VariableTypes::TARGET_POSITION;
  std::string VariablePrefix;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
