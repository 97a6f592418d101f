// Authored for a push towards the target; it only works out the direction and applies
// nothing (the entity push that exists is Entity::Push, used by A_Attack).
#pragma once
#include "combat/action.h"

namespace ev {

class A_Push : public EntityActions::Action {
 public:
  float Strength = 0;      // not read
  bool SameDirection = false;  // not read
  bool Throw = false;      // not read

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity* entity) override;
};

}  // namespace ev
