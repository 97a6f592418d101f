/*
 * Turns a shape and a size into a list of colliders by asking the physics world of the attacker's
 * scene. The cone is the one shape that filters the physics result afterwards, with SignedAngle;
 * both entry points share it.
 */
#include "combat/attack_pattern.h"

#include <cmath>

#include "combat/entity.h"
#include "engine/physics2d.h"
#include "engine/scene.h"

namespace ev {

// atan2 of the cross and dot products, so the vectors need not be unit length. From (1, 0) to (0,
// 1) the products are 1 and 0, giving 90; to (0, -1) it is -90.
float AttackPattern::SignedAngle(Vec2 a, Vec2 b) {
  if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return 0;
  return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * kRad2Deg;
}

namespace {
Physics2D* PhysicsOf(Entity* e) { return Physics2D::Of(e->GetScene()); }

std::vector<Collider2D*> Cone(Entity* attacker, Vec2 center, Vec2 size) {
  std::vector<Collider2D*> out;
  const Vec2 facing{attacker->FacingSign(), 0};
  const Vec2 from = attacker->Position();
  for (Collider2D* c : PhysicsOf(attacker)->OverlapCircle(center, size.y)) {
    const Vec2 to = (c->GetNode().Position2D() - from).Normalized();
    // size.x is the half-angle: 45 keeps a wedge 90 degrees wide. The test uses the node's
    // position, so a wide collider that merely reaches into the wedge is dropped.
    if (std::fabs(AttackPattern::SignedAngle(facing, to)) <= size.x) out.push_back(c);
  }
  return out;
}
}  // namespace

std::vector<Collider2D*> AttackPattern::GetColliders(Entity* attacker, Entity* target, Shapes shape, Vec2 size,
                                                     bool centerOnTarget) {
  if (!attacker || !target) return {};
  const Vec2 a = attacker->Position();
  const Vec2 t = target->Position();
  switch (shape) {
    case Shapes::RECTANGLE: {
      const Vec2 d = (t - a).Normalized();
      // The box is centred half its length towards the target, and the 90 degrees turn its y side
      // along that direction. For an attacker at (0, 0), a target to the right and size (1, 4),
      // the centre is (2, 0) and the box covers x from 0 to 4.
      const float angle = std::atan2(t.y - a.y, t.x - a.x) * kRad2Deg + 90.0f;
      return PhysicsOf(attacker)->OverlapBox(a + d * (size.y / 2), size, angle);
    }
    case Shapes::CIRCLE: return PhysicsOf(attacker)->OverlapCircle(centerOnTarget ? t : a, size.x);
    case Shapes::SINGLE:
      if (Collider2D* c = target->Collider()) return {c};
      return {};
    case Shapes::CONE: return Cone(attacker, centerOnTarget ? t : a, size);
  }
  return {};
}

std::vector<Collider2D*> AttackPattern::GetCollidersAtPosition(Entity* attacker, Vec2 pos, Shapes shape, Vec2 size) {
  if (!attacker) return {};
  if (shape == Shapes::CIRCLE) return PhysicsOf(attacker)->OverlapCircle(pos, size.x);
  if (shape == Shapes::CONE) return Cone(attacker, pos, size);
  return {};
}

}  // namespace ev
