/*
 * Turns the current target's position into a destination, then walks or jumps there. Execute can
 * replace the plain target position with a point at a fixed distance, or with a spot level with
 * the target on its left or right. Side spots are tested with SpotIsFree before use, and a blocked
 * pair ends the action without a move.
 */
#include "combat/actions/a_move_to.h"

#include <cmath>

#include "combat/combat_context.h"
#include "combat/combat_json.h"
#include "combat/entity.h"
#include "combat/obstacle.h"
#include "engine/physics2d.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_ACTION(A_MoveTo, "A_MoveTo");

void A_MoveTo::LoadFields(const json& f, AssetDatabase&) {
  MoveType = combat_json::Enum<MoveTypes>(f, "MoveType", MoveType, {{"CURRENT_TARGET", MoveTypes::CURRENT_TARGET}}, name);
  Speed = JsonGet<float>(f, "Speed", Speed);
  Distance = JsonGet<float>(f, "Distance", Distance);
  MoveAtConstantSpeed = JsonGet<bool>(f, "MoveAtConstantSpeed", MoveAtConstantSpeed);
  FixedDistance = JsonGet<bool>(f, "FixedDistance", FixedDistance);
  PreferHorizontal = JsonGet<bool>(f, "PreferHorizontal", PreferHorizontal);
  MoveInstantlyIfOutOfRange = JsonGet<bool>(f, "MoveInstantlyIfOutOfRange", MoveInstantlyIfOutOfRange);
  MinXDist = JsonGet<float>(f, "MinXDist", MinXDist);
  MaxXDist = JsonGet<float>(f, "MaxXDist", MaxXDist);
  MaxYDist = JsonGet<float>(f, "MaxYDist", MaxYDist);
}

bool A_MoveTo::MetConditions(Entity* entity) { return entity && entity->CurrentTarget(); }

bool A_MoveTo::SpotIsFree(Entity* entity, Vec2 from, Vec2 spot) {
  const Vec2 dir = spot - from;
  // A zero vector gives the ray no direction, so a spot equal to the start counts as free.
  if (dir.SqrMagnitude() == 0) return true;
  for (const RaycastHit2D& hit : Physics2D::Of(entity->GetScene())->Raycast(from, dir, 1000.0f)) {
    auto* obstacle = hit.collider->GetComponent<Obstacle>();
    if (obstacle && obstacle->AvoidanceRange >= Vec2::Distance(hit.collider->GetNode().Position2D(), hit.point))
      return false;
  }
  return true;
}

Routine A_MoveTo::Execute(Entity* entity, Skill*) {
  if (!entity || !entity->CurrentTarget() || MoveType != MoveTypes::CURRENT_TARGET) co_return;
  Entity* target = entity->CurrentTarget();
  Vec2 dest = target->Position();
  const Vec2 own = entity->Position();
  // Distance is measured from the entity, not from the target: from (0,0) towards (10,0) with
  // Distance 3 the result is (3,0).
  if (FixedDistance) dest = own + (dest - own).Normalized() * Distance;
  if (PreferHorizontal) {
    float r = entity->GetTotalAttackRange(target);
    // A MaxXDist of -1 stands for the attack range, taken here before MinXDist can raise r.
    const float w = MaxXDist == -1 ? r : MaxXDist;
    const float h = MaxYDist;
    const bool inBox = std::fabs(own.x - dest.x) <= w && std::fabs(own.y - dest.y) <= h;
    r = std::max(r, MinXDist);
    // Prefers the side the entity is already on. With own.x 2, dest.x 5 and r 1.5, s is -1, so end
    // is 3.5 and other is 6.5.
    const float s = own.x >= dest.x ? 1.0f : -1.0f;
    float end = dest.x + r * s;
    float other = dest.x - r * s;
    const auto field = CombatContext::GetField();
    // Too close to an edge: the far side instead (both names then mean the far spot).
    if (end >= field.playRight - 1 || end <= field.playLeft + 1) end = other;
    if (!SpotIsFree(entity, dest, {end, dest.y})) {
      if (!SpotIsFree(entity, dest, {other, dest.y})) co_return;
      end = other;
    }
    // Outside the box the entity is placed at the spot at once; inside it, or with the option off,
    // it walks there through MoveTo.
    if (MoveInstantlyIfOutOfRange && !inBox) {
      entity->GetNode().SetPosition(Vec2{end, dest.y});
      co_return;
    }
    dest.x = end;
  }
  co_await entity->MoveTo(dest, Speed, MoveAtConstantSpeed);
}

}  // namespace ev
