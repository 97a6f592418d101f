// Fires one or more projectiles (short-lived entities made from a template) at the current
// target and waits until every flight has ended. Flights: straight at constant speed, a timed
// blend from the shooter to the aim point, or homing (FakeEntityHomingBullet). At the end of
// a flight the impact skill runs on the projectile or on the shooter.
#pragma once
#include "combat/action.h"
#include "combat/entity.h"
#include "engine/math.h"

namespace ev {

class Prefab;

class A_Projectile : public EntityActions::Action {
 public:
  enum class TargetTypes : int32_t { AUTO_AIM = 0, TARGET_POS = 1, RANDOM = 2 };

  const Prefab* Projectile = nullptr;
  TargetTypes TargetType = TargetTypes::AUTO_AIM;
  Skill* SkillOnImpact = nullptr;
  bool ExecuteImpactSkillOnProjectile = false;
  bool MoveAtConstantSpeed = false;
  bool UseShootersStats = false;
  bool DestroyAfterParticles = true;  // authored, not read
  bool CheckForImpact = false;
  bool KeepGoingIfTargetDied = false;
  float MaxLifeSpan = 5;
  float TravelSpeed = 4;
  float RandomMinRange = 1, RandomMaxRange = 1;
  Vec3 ProjectileStartPosOffset{0, 0, 0};
  Vec2 RandomXOffset{0, 0}, RandomYOffset{0, 0};
  int32_t ProjectileCount = 1;
  bool AutoAngle = true;
  float FixedAngle = 0;
  float AngleOffset = 0;
  bool AutoAngleTowardsTarget = false;
  Vec2 RandomAngleOffset{0, 0};
  bool UseExitPointProvider = false;
  bool UseExitPointsForSpecial = false;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }

  // The first living entity of the faction inside a circle of the projectile's x scale.
  static Entity* CheckForCollision(Entity* projectile, Entity::FactionTypes targetFaction);
  // The angle (degrees, 0 up, 90 right) of projectile i for a fan towards toTarget.
  float ProjectileAngle(int index, Vec2 toTarget, float randomExtra) const;
  float LifeSpan() const { return MaxLifeSpan == 0 ? 5.0f : MaxLifeSpan; }

  // Runs on the projectile: sets its target back, runs the impact skill and waits for it,
  // then removes the projectile.
  Routine EndSequence(Entity* projectile, Ref<Entity> shooter, Ref<Entity> tempTarget);
  Entity::FactionTypes OpposingFaction(Entity::FactionTypes own) const;

 private:
  bool RecordImpact(Entity* projectile, const Ref<Entity>& shooter);
  Routine ConstantFlight(Entity* projectile, Ref<Entity> shooter, Ref<Entity> target, Vec2 aim);
  Routine BlendFlight(Entity* projectile, Ref<Entity> shooter, Ref<Entity> target, Vec2 aim, Vec2 startPos);
};

}  // namespace ev
