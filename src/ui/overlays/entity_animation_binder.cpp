/*
 * Copies the state an entity's EntityAnimator reports onto an Animator that Bind adds to the
 * sprite holder; the mirror sits on that same node and looks the Animator up there. Bind makes its
 * checks before adding anything, so a false return leaves the entity unchanged.
 */
#include "ui/overlays/entity_animation_binder.h"

#include "combat/entity_manager.h"
#include "combat/fake_entity.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(EntityAnimationMirror, "EntityAnimationMirror");
EV_REGISTER_COMPONENT(EntityAnimationBinder, "EntityAnimationBinder");

void EntityAnimationMirror::LateUpdate() {
  EntityAnimator* s = source.Get();
  if (!s) return;
  const std::string& state = s->CurrentState();
  const bool oneShot = s->OneShotPlaying();
  if (state.empty() || (state == last && oneShot == lastOneShot)) return;
  auto* a = GetComponent<Animator>();
  if (!a) return;
  if (a->HasState(state)) {
    if (oneShot) a->PlayOneShot(state, "", s->ClipLength(state));
    else a->Play(state);
  }
  // Remembered even when the set lacks the state, so the previous animation goes on and the
  // missing one is not looked up again every frame.
  last = state;
  lastOneShot = oneShot;
}

bool EntityAnimationBinder::Bind(Entity& e) {
  if (dynamic_cast<FakeEntity*>(&e)) return false;
  EntityAnimator* source = e.Animator();
  Node* holder = e.SpriteHolder;
  if (!source || !holder) return false;
  if (e.GetNode().GetComponentInChildren<Animator>(true)) return false;  // the template animates itself
  const AnimationSet* set = DefaultSet;
  if (auto it = SetsByID.find(e.ID); it != SetsByID.end()) set = it->second;
  if (!set) return false;
  auto* a = holder->AddComponent<Animator>();
  a->animationSet = set;
  holder->AddComponent<EntityAnimationMirror>()->SetSource(source);
  return true;
}

}  // namespace ev
