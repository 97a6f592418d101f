// A special reveal of one reward kind inside the chest opening (the hero-token card): the
// reveal runs its routine to the end before it moves on. The base one takes a frame.
#pragma once
#include "engine/component.h"

namespace ev {

class ResourceType;

class UIChestRewardListener : public Component {
 public:
  virtual Routine TriggerListener(const ResourceType* type, int amount);
};

}  // namespace ev
