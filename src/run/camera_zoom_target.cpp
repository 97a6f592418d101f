/*
 * Enters and removes its object in the camera controller's shared target list as it is enabled and
 * disabled, and tells the controller whether that object is a hero.
 */
#include "run/camera_zoom_target.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/prefab.h"
#include "run/camera_controller.h"
#include "run/hero.h"

namespace ev {

EV_REGISTER_COMPONENT(CameraZoomTarget, "CameraZoomTarget");

void CameraZoomTarget::OnEnable() {
  auto& list = CameraController::ZoomTargets();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

// The list holds raw pointers, so a target left in it after its node is gone would be dereferenced
// by the next camera tick.
void CameraZoomTarget::OnDisable() {
  auto& list = CameraController::ZoomTargets();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool CameraZoomTarget::IsHero() const { return GetComponent<Hero>() != nullptr; }

}  // namespace ev
