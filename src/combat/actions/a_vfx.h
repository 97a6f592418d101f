// Shows a pooled visual effect at the entity, its target, each pre-selected target or a
// stored position, with a random rotation, offset and scale.
#pragma once
#include <string>

#include "combat/action.h"
#include "combat/actions/a_attack.h"
#include "engine/math.h"

namespace ev {

class Prefab;

class A_VFX : public EntityActions::Action {
 public:
  A_Attack::TargetTypes TargetType = A_Attack::TargetTypes::SELF;
  std::string VariablePrefix;
  const Prefab* Effect = nullptr;
  Vec2 RandomRotation{0, 0};  // whole degrees, upper bound excluded
  Vec2 RandomOffset{0, 0};
  bool OffsetScalesWithEntitySize = false;
  Vec2 ExtraScale{0, 0};
  StatType* ST_ExtraScaleStat = nullptr;
  bool ExtraScaleIsRandom = true;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
