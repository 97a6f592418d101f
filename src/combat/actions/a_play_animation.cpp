/*
 * Starts an animation on the entity's animator and gives up a single frame, so the action ends
 * without waiting for the animation to finish. An entity without an animator still turns and still
 * spends the frame.
 */
#include "combat/actions/a_play_animation.h"

#include "combat/combat_json.h"
#include "combat/entity_animator.h"

namespace ev {

EV_REGISTER_ACTION(A_PlayAnimation, "A_PlayAnimation");

void A_PlayAnimation::LoadFields(const json& f, AssetDatabase&) {
  using A = Entity::AnimationTypes;
  AnimationType = combat_json::Enum<A>(f, "AnimationType", AnimationType,
                                       {{"IDLE", A::IDLE}, {"WALK", A::WALK}, {"ATTACK", A::ATTACK}, {"DEATH", A::DEATH},
                                        {"PUSH", A::PUSH}, {"THROW", A::THROW}, {"HURT", A::HURT},
                                        {"LYING_DOWN", A::LYING_DOWN}, {"GETTING_UP", A::GETTING_UP}},
                                       name);
  CustomClip = JsonGet<std::string>(f, "CustomClip", "");
  ForcePlay = JsonGet<bool>(f, "ForcePlay", true);
  CanBeOverridden = JsonGet<bool>(f, "CanBeOverridden", false);
  LookAtTarget = JsonGet<bool>(f, "LookAtTarget", true);
  AnimationDuration = JsonGet<float>(f, "AnimationDuration", -1.0f);
}

Routine A_PlayAnimation::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  // Turning comes before the animation starts, and without a current target the facing stays as it
  // is.
  if (LookAtTarget)
    if (Entity* t = entity->CurrentTarget()) entity->LookAtTarget(&t->GetNode());
  if (EntityAnimator* anim = entity->Animator()) {
    // A clip name takes precedence over AnimationType, which counts only when CustomClip is empty.
    // Both paths pass the same duration and force setting.
    if (!CustomClip.empty())
      anim->PlayClip(CustomClip, Entity::AnimationTypes::IDLE, AnimationDuration, ForcePlay, true);
    else
      anim->PlayAnimation(AnimationType, Entity::AnimationTypes::IDLE, AnimationDuration, ForcePlay, true);
  }
  co_await NextFrame();
}

}  // namespace ev
