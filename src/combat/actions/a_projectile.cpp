/*
 * Fires copies of a prefab and flies each one in a routine started on that copy. Execute sets up
 * faction, target, damage credit and aim, picks the kind of flight, then waits until all flights
 * have ended. The two flights defined here move the projectile frame by frame, may look for
 * something to hit, and both finish in EndSequence, which runs the impact skill and destroys the
 * projectile. Shooter and target travel as Ref because either can disappear while a flight waits
 * for the next frame.
 */
#include "combat/actions/a_projectile.h"

#include <algorithm>
#include <cmath>

#include "combat/attack_pattern.h"
#include "combat/combat_json.h"
#include "combat/fake_entity_homing_bullet.h"
#include "combat/projectile_exit_point_provider.h"
#include "combat/skill.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_ACTION(A_Projectile, "A_Projectile");

namespace {
float Dt() { return static_cast<float>(Time::deltaTime); }
// The caller keeps acc between frames. The interval shrinks as time speeds up: at timeScale 2,
// 0.25 is due once 0.125 of deltaTime has added up. The floor avoids a division by zero at
// timeScale 0. Time beyond the interval is dropped, not carried over.
bool CheckDue(float& acc, float interval) {
  acc += Dt();
  if (acc >= interval / std::max(0.0001f, Time::timeScale)) {
    acc = 0;
    return true;
  }
  return false;
}
}  // namespace

void A_Projectile::LoadFields(const json& f, AssetDatabase& db) {
  namespace cj = combat_json;
  Projectile = db.Ref<Prefab>(f, "Projectile", name);
  // Only a warning: the asset still loads, and Execute returns at once without a template.
  if (!Projectile) Log::Warning("A_Projectile " + name + " has no projectile template; it fires nothing");
  using T = TargetTypes;
  TargetType = cj::Enum<T>(f, "TargetType", TargetType,
                           {{"AUTO_AIM", T::AUTO_AIM}, {"TARGET_POS", T::TARGET_POS}, {"RANDOM", T::RANDOM}}, name);
  SkillOnImpact = db.Ref<Skill>(f, "SkillOnImpact", name);
  ExecuteImpactSkillOnProjectile = JsonGet<bool>(f, "ExecuteImpactSkillOnProjectile", false);
  MoveAtConstantSpeed = JsonGet<bool>(f, "MoveAtConstantSpeed", false);
  UseShootersStats = JsonGet<bool>(f, "UseShootersStats", false);
  DestroyAfterParticles = JsonGet<bool>(f, "DestroyAfterParticles", true);
  CheckForImpact = JsonGet<bool>(f, "CheckForImpact", false);
  KeepGoingIfTargetDied = JsonGet<bool>(f, "KeepGoingIfTargetDied", false);
  MaxLifeSpan = JsonGet<float>(f, "MaxLifeSpan", 5.0f);
  TravelSpeed = JsonGet<float>(f, "TravelSpeed", 4.0f);
  RandomMinRange = JsonGet<float>(f, "RandomMinRange", 1.0f);
  RandomMaxRange = JsonGet<float>(f, "RandomMaxRange", 1.0f);
  ProjectileStartPosOffset = cj::V3(f, "ProjectileStartPosOffset", {0, 0, 0});
  RandomXOffset = cj::V2(f, "RandomXOffset", {0, 0});
  RandomYOffset = cj::V2(f, "RandomYOffset", {0, 0});
  ProjectileCount = JsonGet<int32_t>(f, "ProjectileCount", 1);
  AutoAngle = JsonGet<bool>(f, "AutoAngle", true);
  FixedAngle = JsonGet<float>(f, "FixedAngle", 0.0f);
  AngleOffset = JsonGet<float>(f, "AngleOffset", 0.0f);
  AutoAngleTowardsTarget = JsonGet<bool>(f, "AutoAngleTowardsTarget", false);
  RandomAngleOffset = cj::V2(f, "RandomAngleOffset", {0, 0});
  UseExitPointProvider = JsonGet<bool>(f, "UseExitPointProvider", false);
  UseExitPointsForSpecial = JsonGet<bool>(f, "UseExitPointsForSpecial", false);
}

// Every faction other than PLAYER has PLAYER as its opponent.
Entity::FactionTypes A_Projectile::OpposingFaction(Entity::FactionTypes own) const {
  return own == Entity::FactionTypes::PLAYER ? Entity::FactionTypes::ENEMY : Entity::FactionTypes::PLAYER;
}

// Looks for a living entity of the faction in a circle around the projectile and returns null when
// there is none. The radius is the node's world x scale, made positive because a mirrored node has
// a negative one; the projectile's own collider plays no part.
Entity* A_Projectile::CheckForCollision(Entity* projectile, Entity::FactionTypes faction) {
  if (!projectile) return nullptr;
  auto* physics = Physics2D::Of(projectile->GetScene());
  const float r = std::fabs(projectile->GetNode().LossyScale().x);
  // The test reaches its inputs through one pointer, small enough for std::function to hold
  // without a heap block (a projectile checks several times a second).
  struct Wanted {
    Entity* projectile;
    Entity::FactionTypes faction;
    Entity* found = nullptr;
  } wanted{projectile, faction};
  physics->FirstInCircle(projectile->Position(), r, [w = &wanted](Collider2D* c) {
    Entity* e = c->GetComponent<Entity>();
    if (!e || e == w->projectile || e->Faction != w->faction || e->GetCurHealth() <= 0) return false;
    w->found = e;
    return true;
  });
  return wanted.found;
}

// Degrees, with 0 pointing up. With AutoAngle and 4 projectiles the step is 90, giving 0, 90, 180
// and 270 plus the offsets. AutoAngleTowardsTarget turns the fan to the target and back by half
// its width, here 180, so the third projectile (i = 2) flies straight at the target. The count is
// at least 1 to keep the division valid.
float A_Projectile::ProjectileAngle(int i, Vec2 toTarget, float randomExtra) const {
  const int count = std::max(1, ProjectileCount);
  const float step = AutoAngle ? 360.0f / static_cast<float>(count) : FixedAngle;
  float base = 0;
  if (AutoAngleTowardsTarget)
    base = AttackPattern::SignedAngle(toTarget.Normalized(), {0, 1}) + step * (static_cast<float>(count) * -0.5f);
  return base + randomExtra + step * static_cast<float>(i) + AngleOffset;
}

Routine A_Projectile::Execute(Entity* shooter, Skill*) {
  if (!shooter || !Projectile) co_return;
  Entity* tt = shooter->CurrentTarget();
  // Every TargetType needs a current target, RANDOM and TARGET_POS included.
  if (!tt) co_return;
  // The raw pointers serve only until the first wait below; the flights get these references and
  // look them up again.
  Ref<Entity> tempTarget(tt);
  Ref<Entity> shooterRef(shooter);
  const Vec2 startPos = shooter->Position();
  Vec3 offset = ProjectileStartPosOffset;
  // Only the size of the authored x counts: -0.5 and 0.5 both launch on the side the shooter
  // faces.
  offset.x = std::fabs(offset.x) * shooter->FacingSign();

  // The shooter's own node stands in when there is no provider or it offers no point.
  Node* exitNode = &shooter->GetNode();
  if (UseExitPointProvider)
    if (auto* provider = shooter->GetComponent<ProjectileExitPointProvider>())
      if (Node* n = provider->GetExitPoint(UseExitPointsForSpecial)) exitNode = n;
  const Vec2 launch = exitNode->Position2D() + offset.xy();

  if (TargetType == TargetTypes::RANDOM) {
    // Drawn as the content expects, then flown like TARGET_POS.
    (void)(FixedAngle == -1 ? Random::Range(0, 360) : FixedAngle);
    (void)Random::Range(RandomMinRange, RandomMaxRange);
  }

  Scene& scene = shooter->GetScene();
  std::vector<RoutineHandle> flights;
  const int count = std::max(0, ProjectileCount);
  for (int i = 0; i < count; ++i) {
    Node* node = scene.Instantiate(*Projectile, Vec3{launch, 0});
    auto* p = node->GetComponent<Entity>();
    if (!p) {
      Log::Warning("Projectile template " + Projectile->name + " has no entity; nothing fired");
      scene.Destroy(node);
      // Ends the whole volley, since every copy comes from the same template.
      co_return;
    }
    p->SetFaction(shooter->Faction);
    p->SetTarget(tt);
    p->CanAct = false;
    p->SetDamageCredit(shooter);
    if (UseShootersStats) {
      p->SetStats(shooter->Stats);
      p->SetTier(shooter->Tier);
      // Lets actions that run on the projectile find who fired it; A_Heal reads this entry.
      p->TempData.Set("SHOOTER", Ref<Entity>(shooter));
    }
    const float extra = Random::Range(RandomAngleOffset.x, RandomAngleOffset.y);
    const float angle = ProjectileAngle(i, tt->Position() - launch, extra) * kDeg2Rad;
    // A point one unit from launch: angle 0 puts it above, 90 degrees to the right. AUTO_AIM
    // replaces it with the target's position during flight.
    const Vec2 aim = launch + Vec2{std::sin(angle), std::cos(angle)};
    node->SetPosition(exitNode->Position());
    node->SetRotation(exitNode->Rotation());
    RoutineHandle h;
    // The homing test comes first, so such a bullet flies its own way even with
    // MoveAtConstantSpeed set.
    if (auto* homing = dynamic_cast<FakeEntityHomingBullet*>(p)) h = p->StartRoutine(homing->MoveProjectile(this, shooterRef, tempTarget, aim));
    else if (MoveAtConstantSpeed) h = p->StartRoutine(ConstantFlight(p, shooterRef, tempTarget, aim));
    else h = p->StartRoutine(BlendFlight(p, shooterRef, tempTarget, aim, startPos));
    flights.push_back(h);
  }
  RoutineRunner& runner = scene.Routines();
  // The flights run side by side, so waiting for them in turn lasts only as long as the longest.
  // Handles are used because a finished flight has destroyed its projectile.
  for (RoutineHandle h : flights)
    while (runner.IsRunning(h)) co_await NextFrame();
}

Routine A_Projectile::ConstantFlight(Entity* p, Ref<Entity> shooter, Ref<Entity> target, Vec2 aim) {
  Node& node = p->GetNode();
  Vec2 dir = (aim - node.Position2D()).Normalized();
  float life = 0, acc = 0;
  bool impact = false;
  const float lifeSpan = LifeSpan();
  // Ends on a hit, when the life span is used up, or within 0.2 of the aim. With
  // KeepGoingIfTargetDied the last test is off and the projectile flies on through that point.
  while (!impact && life < lifeSpan && (KeepGoingIfTargetDied || Vec2::Distance(node.Position2D(), aim) > 0.2f)) {
    const float dt = Dt();
    life += dt;
    // Nothing below until the wait can end the target, so it is looked up once a frame.
    Entity* t = target.Get();
    const Vec2 at = node.Position2D();
    // Once the shooter or target is gone, the last aim and direction stay in force.
    if (TargetType == TargetTypes::AUTO_AIM && t && shooter) {
      aim = t->Position();
      dir = (aim - at).Normalized();
    }
    // A step is speed times frame time: TravelSpeed 4 at 0.05 seconds moves 0.2 units.
    if (!t || KeepGoingIfTargetDied) node.SetPosition(Vec3{at + dir * (dt * TravelSpeed), 0});
    else node.SetPosition(Vec3{Vec2::MoveTowards(at, aim, dt * TravelSpeed), 0});
    if (CheckForImpact && CheckDue(acc, 0.125f)) impact = RecordImpact(p, shooter);
    co_await NextFrame();
  }
  co_await EndSequence(p, shooter, target);
}

// Returns true for a hit even when the shooter is gone, so the flight still ends.
bool A_Projectile::RecordImpact(Entity* p, const Ref<Entity>& shooter) {
  Entity* hit = CheckForCollision(p, OpposingFaction(p->Faction));
  if (!hit) return false;
  // Whoever runs the impact skill aims it at what was hit.
  if (Entity* runner = ExecuteImpactSkillOnProjectile ? p : shooter.Get()) runner->SetTarget(hit);
  return true;
}

// Here t is the share of the way covered, so TravelSpeed sets the duration, not the speed: at 4
// the flight takes a quarter second over any distance. Each position is worked out anew from
// startPos, which lets the end move with the target. MaxLifeSpan is not consulted.
Routine A_Projectile::BlendFlight(Entity* p, Ref<Entity> shooter, Ref<Entity> target, Vec2 aim, Vec2 startPos) {
  float t = 0, acc = 0;
  bool impact = false;
  // Rolled once per flight; a new roll each frame would make the path shake.
  const Vec2 endOffset{Random::Range(RandomXOffset.x, RandomXOffset.y), Random::Range(RandomYOffset.x, RandomYOffset.y)};
  while (!impact && t < 1) {
    t += Dt() * TravelSpeed;
    if (TargetType == TargetTypes::AUTO_AIM && shooter && target) aim = target->Position();
    // The cap stops the last step at the end point: steps of 0.4 give 0.4, 0.8, then 1 instead of
    // 1.2.
    p->GetNode().SetPosition(Vec3{startPos + (aim + endOffset - startPos) * std::min(1.0f, t), 0});
    if (CheckForImpact && CheckDue(acc, 0.25f)) impact = RecordImpact(p, shooter);
    co_await NextFrame();
  }
  co_await EndSequence(p, shooter, target);
}

Routine A_Projectile::EndSequence(Entity* p, Ref<Entity> shooter, Ref<Entity> tempTarget) {
  p->SetTarget(tempTarget.Get());
  if (SkillOnImpact) {
    // With the shooter gone and the skill meant for it, the skill is skipped but the projectile is
    // still destroyed.
    Entity* runner = ExecuteImpactSkillOnProjectile ? p : shooter.Get();
    if (runner) {
      const RoutineHandle h = runner->RunSkill(SkillOnImpact);
      RoutineRunner& rr = p->GetScene().Routines();
      while (rr.IsRunning(h)) co_await NextFrame();
    }
  }
  // Must stay last: the impact skill may run on this projectile, and p must not be used
  // afterwards.
  p->GetScene().Destroy(&p->GetNode());
}

}  // namespace ev
