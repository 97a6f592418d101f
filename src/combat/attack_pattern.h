// The shape queries that attacks and area targeting share, answered by the physics world.
#pragma once
#include <vector>

#include "combat/action.h"
#include "engine/math.h"

namespace ev {

class Entity;
class Collider2D;

struct AttackPattern {
  using Shapes = EntityActions::Action::ActionShapes;
  // RECTANGLE: a box size.x wide reaching size.y from the attacker towards the target.
  // CIRCLE: radius size.x around the target (centerOnTarget) or the attacker.
  // SINGLE: the target's collider. CONE: radius size.y, kept within size.x degrees of the
  // attacker's facing, the angle always measured from the attacker.
  static std::vector<Collider2D*> GetColliders(Entity* attacker, Entity* target, Shapes shape, Vec2 size,
                                               bool centerOnTarget);
  // Only CIRCLE and CONE; other shapes find nothing.
  static std::vector<Collider2D*> GetCollidersAtPosition(Entity* attacker, Vec2 pos, Shapes shape, Vec2 size);
  // Degrees from a to b, counter-clockwise positive, in [-180, 180]; 0 when either is zero.
  static float SignedAngle(Vec2 a, Vec2 b);
};

}  // namespace ev
