// Removes TempData entries by name: every key that contains "TARGETS", "HIT_ONCE" or "SHOOTER".
#pragma once
#include <string>

#include "combat/action.h"

namespace ev {

class A_ClearTempData : public EntityActions::Action {
 public:
  TempDataTypes TempDataToDelete = TempDataTypes::TARGETS;
  std::string VariablePrefix;  // not read

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
