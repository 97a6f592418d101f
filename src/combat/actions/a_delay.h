// A pause: the wait itself comes from the action's Delay and Duration.
#pragma once
#include "combat/action.h"

namespace ev {

class A_Delay : public EntityActions::Action {
 public:
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
