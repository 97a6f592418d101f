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
#include "engine/singleton.h"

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

class EntityAnimationBinder : public Singleton<EntityAnimationBinder> {
 public:
  const AnimationSet* DefaultSet = nullptr;
  std::map<std::string, const AnimationSet*> SetsByID;

  // Adds a player to the entity's sprite holder; false when it has one or no set applies.
  bool Bind(Entity& entity);
  void BindRegistered();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  Subscription spawned;
  bool pending = false;
};

}  // namespace ev
