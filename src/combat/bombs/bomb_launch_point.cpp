/*
 * Moves its node along with the main camera's view on each update; while there is no main camera,
 * the node stays where it was.
 */
#include "combat/bombs/bomb_launch_point.h"

#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/json_util.h"

namespace ev {

EV_REGISTER_COMPONENT(BombLaunchPoint, "BombLaunchPoint");

void BombLaunchPoint::Deserialize(const nlohmann::json& f, AssetDatabase&) { Offset = Vec2FromJson(f, "Offset", Offset); }

void BombLaunchPoint::Update() {
  Camera2D* cam = Camera2D::Main();
  if (!cam) return;
  const Rect view = cam->ViewRect();
  // A view at (-3, -5) that is 6 wide gives (0, -4) with the default Offset.
  GetNode().SetPosition(Vec3{view.x + view.width * 0.5f + Offset.x, view.y + Offset.y, 0});
}

}  // namespace ev
