// Sets, clears or flips status flags of the entity or its target, once per skill run and key
// pair; with ResetAfter the old flags come back when the attack skill finishes.
#pragma once
#include <string>

#include "combat/action.h"
#include "combat/entity.h"

namespace ev {

class A_SetStatus : public EntityActions::Action {
 public:
  enum class OperationModes : int32_t { SET = 0, UNSET = 1, TOGGLE = 2 };
  Entity::StatusTypes StatusToChange = Entity::StatusTypes::NONE;
  int32_t Target = 0;  // 0 the entity, 1 its current target
  OperationModes Mode = OperationModes::SET;
  bool ResetAfter = true;
  std::string keyTarget = "a_setstatus_tempTarget";
  std::string keyStatus = "a_setstatus_tempStatus";

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
