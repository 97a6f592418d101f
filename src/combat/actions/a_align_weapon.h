// Switches the entity's weapon aiming on or off.
#pragma once
#include "combat/action.h"

namespace ev {

class A_AlignWeapon : public EntityActions::Action {
 public:
  bool EnableAlignWeapon = false;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
