// Heals the entity, its target or the pre-selected targets: a flat amount, a percentage of
// the victim's health, or a healing stat.
#pragma once
#include "combat/action.h"
#include "economy/stat.h"

namespace ev {

class A_Heal : public EntityActions::Action {
 public:
  int32_t TargetType = 0;  // 0 the entity, 1 its current target, 2 the pre-selected targets
  ValueTypes ValueType = ValueTypes::FLAT;
  float Amount = 0;
  bool UseStatsForAmount = false;
  StatList HealStatModifier;
  StatType* CustomStatForHealing = nullptr;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
  void HealOne(Entity* victim);
};

}  // namespace ev
