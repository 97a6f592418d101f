// Plays a one-shot animation (a default type or a named clip), then IDLE; optionally turns
// to face the target first.
#pragma once
#include <string>

#include "combat/action.h"
#include "combat/entity.h"

namespace ev {

class A_PlayAnimation : public EntityActions::Action {
 public:
  Entity::AnimationTypes AnimationType = Entity::AnimationTypes::ATTACK;
  std::string CustomClip;
  bool ForcePlay = true;
  bool CanBeOverridden = false;  // not read: always overridable
  bool LookAtTarget = true;
  float AnimationDuration = -1;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
