/*
 * Flies a projectile as a routine that bends its direction towards the target a little each frame,
 * then hands over to the action's end sequence. The action is read throughout the flight and must
 * outlive it.
 */
#include "combat/fake_entity_homing_bullet.h"

#include <algorithm>

#include "combat/actions/a_projectile.h"
#include "combat/attack_pattern.h"
#include "engine/prefab.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(FakeEntityHomingBullet, "FakeEntityHomingBullet");

void FakeEntityHomingBullet::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  FakeEntity::Deserialize(f, db);
  HomingSpeed = JsonGet<float>(f, "HomingSpeed", HomingSpeed);
  HomingIncreaseOverTime = JsonGet<float>(f, "HomingIncreaseOverTime", HomingIncreaseOverTime);
  HomingDelay = JsonGet<float>(f, "HomingDelay", HomingDelay);
}

Routine FakeEntityHomingBullet::MoveProjectile(A_Projectile* action, Ref<Entity> shooter, Ref<Entity> target, Vec2 aim) {
  Vec2 dir = GetNode().Up();
  float delay = HomingDelay;
  float turn = HomingSpeed;
  float life = 0;
  const float lifeSpan = action->LifeSpan();
  while (life < lifeSpan && (action->KeepGoingIfTargetDied || Vec2::Distance(Position(), aim) > 0.2f)) {
    const float dt = static_cast<float>(Time::deltaTime);
    life += dt;
    // Once the target is gone, aim keeps its last known position.
    if (Entity* t = target.Get()) aim = t->Position();
    // The cap of 1 keeps a long frame from turning past the wanted direction.
    dir = dir + ((aim - Position()).Normalized() - dir) * std::min(1.0f, dt * turn);
    const Vec2 step = dir * (dt * action->TravelSpeed);
    const Vec2 next = Position() + step;
    // Snap to aim when one more step could reach it, instead of flying past and circling.
    GetNode().SetPosition(Vec3{Vec2::Distance(next, aim) <= step.Magnitude() ? aim : next, 0});
    if (SpriteHolder) SpriteHolder->SetLocalRotation(AttackPattern::SignedAngle({1, 0}, dir));
    // The delay holds back only the growth of turn; steering starts at once.
    if (delay > 0) delay -= dt;
    else turn += HomingIncreaseOverTime;
    co_await NextFrame();
  }
  StartRoutine(action->EndSequence(this, shooter, target));
}

}  // namespace ev
