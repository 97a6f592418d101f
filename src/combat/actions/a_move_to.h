// Moves the entity to (or towards, or beside) its current target and waits for the move.
#pragma once
#include "combat/action.h"
#include "engine/math.h"

namespace ev {

class A_MoveTo : public EntityActions::Action {
 public:
  enum class MoveTypes : int32_t { CURRENT_TARGET = 0 };
  MoveTypes MoveType = MoveTypes::CURRENT_TARGET;
  float Speed = 4;
  float Distance = 0;
  bool MoveAtConstantSpeed = true;
  bool FixedDistance = false;
  bool PreferHorizontal = false;
  bool MoveInstantlyIfOutOfRange = false;
  float MinXDist = 0;
  float MaxXDist = -1;
  float MaxYDist = 0;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity* entity) override;
  // A spot is free when a ray from `from` towards it meets no obstacle within its avoidance range.
  static bool SpotIsFree(Entity* entity, Vec2 from, Vec2 spot);
};

}  // namespace ev
