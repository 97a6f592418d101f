// Gives fighters whose template has no animation player of its own one that follows their
// animation state (idle, walk, attack, hurt, death, ...) with the poses of an authored
// AnimationSet: by the entity's ID when the table names it, else the default set.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "combat/entity_animator.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/presentation/animator.h"
#include "ui/overlays/spawn_binder.h"

namespace ev {

// Plays the state its entity's EntityAnimator shows on the Animator of the same node.
class EntityAnimationMirror : public Component {
 public:
  void SetSource(EntityAnimator* s) { source.Reset(s); }
  void LateUpdate() override;

 private:
  Ref<EntityAnimator> source;
  std::string last;
  bool lastOneShot = false;
};

class EntityAnimationBinder : public SpawnBinder<EntityAnimationBinder> {
 public:
  const AnimationSet* DefaultSet = nullptr;
  std::map<std::string, const AnimationSet*> SetsByID;

  // Adds a player to the entity's sprite holder; false when it has one or no set applies.
  bool Bind(Entity& entity) override;
};

}  // namespace ev
