// A projectile that steers towards its target, turning faster over time. Homing flights
// never test for impact; the end sequence is started on the projectile when they end.
#pragma once
#include "combat/fake_entity.h"

namespace ev {

class A_Projectile;

class FakeEntityHomingBullet : public FakeEntity {
 public:
  float HomingSpeed = 1;
  float HomingIncreaseOverTime = 1;
  float HomingDelay = 0;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  // The homing flight routine (runs on this projectile).
  Routine MoveProjectile(A_Projectile* action, Ref<Entity> shooter, Ref<Entity> target, Vec2 aim);
};

}  // namespace ev
