// A gate that passes with Chance percent (a new roll on every test).
#pragma once
#include "combat/action.h"

namespace ev {

class A_Chance : public EntityActions::Action {
 public:
  int32_t Chance = 100;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity* entity) override;
};

}  // namespace ev
