/*
 * Runs a timed life for a pooled effect: OnEnable calls Restart, Update moves and fades it, and
 * Disable ends it. Restart must have found a sprite, and so set baseAlpha, before any fading
 * happens.
 */
#include "engine/presentation/timed_effect.h"

#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/sprite.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(TimedEffect, "TimedEffect");

Sprite* TimedEffect::FadedSprite() {
  Node& n = GetNode();
  if (ownSprite && ownSpriteVersion == n.ComponentsVersion() && !ownSprite->IsDestroyed()) return ownSprite;
  Sprite* found = n.GetComponentInChildren<Sprite>(true);
  // Only a sprite on this very node is remembered; one on a child is looked up again on each call.
  ownSprite = found && &found->GetNode() == &n ? found : nullptr;
  ownSpriteVersion = n.ComponentsVersion();
  return found;
}

void TimedEffect::Restart() {
  elapsed = 0;
  auto* sprite = FadedSprite();
  if (sprite) {
    // A negative baseAlpha means not yet captured. Taking it once matters, since on later restarts
    // the sprite may still carry the faded alpha of the previous run.
    if (baseAlpha < 0) baseAlpha = sprite->color.a;
    sprite->color.a = baseAlpha;
  }
  if (!playState.empty())
    if (auto* anim = GetNode().GetComponentInChildren<Animator>(true)) anim->Play(playState, true);
}

void TimedEffect::OnEnable() {
  PoolableObject::OnEnable();
  Restart();
}

void TimedEffect::Update() {
  float dt = static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
  elapsed += dt;
  if (velocity.x != 0 || velocity.y != 0) {
    Vec3 p = GetNode().LocalPosition();
    GetNode().SetLocalPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
  }
  if (fadeOutSeconds > 0 && baseAlpha >= 0)
    if (auto* sprite = FadedSprite()) {
      float left = lifetime - elapsed;
      // With lifetime 1 and fadeOutSeconds 0.25, elapsed 0.9 gives 0.1 / 0.25 = 0.4 of the base
      // alpha. Earlier the ratio exceeds 1 and is clamped.
      sprite->color.a = baseAlpha * Clamp01(left / fadeOutSeconds);
    }
  if (elapsed >= lifetime) Disable();
}

void TimedEffect::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  lifetime = JsonGet<float>(f, "lifetime", lifetime);
  fadeOutSeconds = JsonGet<float>(f, "fadeOutSeconds", fadeOutSeconds);
  playState = JsonGet<std::string>(f, "playState", playState);
  useUnscaledTime = JsonGet<bool>(f, "useUnscaledTime", useUnscaledTime);
  velocity = Vec2FromJson(f, "velocity", velocity);
}

}  // namespace ev
