// Places the entity on its target, or at a position (optionally relative to itself).
#pragma once
#include "combat/action.h"
#include "combat/actions/a_attack.h"

namespace ev {

class A_SetPosition : public EntityActions::Action {
 public:
  A_Attack::TargetTypes Targets = A_Attack::TargetTypes::CURRENT_TARGET;
  bool AdditivePosition = false;
  Vec2 Position{0, 0};

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
