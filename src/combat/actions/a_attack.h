// Deals damage: a direct hit on the current target (RECTANGLE), everything of another faction
// inside a shape, or targets chosen earlier in the skill; optionally pushes or throws the
// victims, limited to MaxEntities victims or one hit per victim per skill run.
#pragma once
#include "combat/action.h"
#include "economy/stat.h"
#include "engine/math.h"

namespace ev {

class A_Attack : public EntityActions::Action {
 public:
  enum class TargetTypes : int32_t { SELF = 0, CURRENT_TARGET = 1, PRE_SELECTED_TARGETS = 2, SHOOTER = 3, STORED_POSITION = 4 };
  static TargetTypes ReadTargetType(const json& j, const char* field, TargetTypes def, const std::string& owner);

  StatList AttackStatModifier;
  StatType* CustomStatForDamage = nullptr;
  ActionShapes Shape = ActionShapes::RECTANGLE;
  TargetTypes TargetType = TargetTypes::SELF;
  std::string VariablePrefix;
  Vec2 AttackSize{1.5f, 2.0f};
  StatType* ST_ExtraRangeStat = nullptr;
  bool HideDamageNumbers = false;
  TargetTypes PushTarget = TargetTypes::SELF;
  float PushStrength = 0;
  float PushOnKill = 0;  // authored, not read
  int32_t MaxEntities = -1;
  bool Throw = false;
  bool ThrowOnKill = false;  // authored, not read
  bool AllowMultipleHits = true;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
