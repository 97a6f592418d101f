// Plays a sound effect with a little random pitch.
#pragma once
#include <string>

#include "combat/action.h"

namespace ev {

class A_SFX : public EntityActions::Action {
 public:
  std::string SFXClip;
  float PitchRandomness = 0;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
