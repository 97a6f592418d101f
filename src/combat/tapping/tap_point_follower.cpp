/*
 * Moves its node to the pointer's world position on every update, with z held at 0.
 */
#include "combat/tapping/tap_point_follower.h"

#include "engine/input.h"
#include "engine/node.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(TapPointFollower, "TapPointFollower");

void TapPointFollower::Update() {
  const Vec2 w = Input::PointerWorldPosition();
  GetNode().SetPosition(Vec3{w, 0});
}

}  // namespace ev
