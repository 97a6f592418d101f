/*
 * Aims an entity's gun at its current target. On each update GunRotatorController converts the
 * angle to the target into a value from -1 to 1, stores it in GunRotator and calls Apply, which
 * turns it back into degrees for the nodes.
 */
#include "combat/gun_rotator.h"

#include <algorithm>
#include <cmath>

#include "combat/attack_pattern.h"
#include "combat/entity.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(GunRotator, "GunRotator");
EV_REGISTER_COMPONENT(GunRotatorController, "GunRotatorController");

void GunRotator::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  rotatePath = JsonGet<std::string>(f, "rotateObject", "");
  headPath = JsonGet<std::string>(f, "headObject", "");
  maxRotation = JsonGet<float>(f, "maxRotation", maxRotation);
  minRotation = JsonGet<float>(f, "minRotation", minRotation);
}

void GunRotator::Awake() {
  if (!rotatePath.empty()) rotateObject = GetNode().Find(rotatePath);
  if (!headPath.empty()) headObject = GetNode().Find(headPath);
}

void GunRotator::Apply() {
  const float a = Angle();
  if (rotateObject) rotateObject->SetLocalRotation(a);
  if (headObject) headObject->SetLocalRotation(a * 0.5f);
}

void GunRotatorController::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  shouldAlign = JsonGet<bool>(f, "shouldAlign", shouldAlign);
}

void GunRotatorController::Awake() {
  entity = GetComponent<Entity>();
  rotator = GetComponent<GunRotator>();
  if (!rotator) rotator = GetNode().GetComponentInChildren<GunRotator>(true);
}

void GunRotatorController::Update() {
  // A dead entity's gun keeps its last pose, since Apply is not reached.
  if (!rotator || !entity || entity->IsDead()) return;
  Entity* t = entity->CurrentTarget();
  if (t && shouldAlign) {
    const Vec2 facing{entity->FacingSign() < 0 ? -1.0f : 1.0f, 0};
    const Node* weapon = rotator->rotateObject ? rotator->rotateObject : &GetNode();
    const float a = AttackPattern::SignedAngle(facing, (t->Position() - weapon->Position2D()).Normalized());
    // Each side is scaled by its own limit. With limits of -45 and 45, 22.5 degrees gives 0.5,
    // which Angle maps back to 22.5; 90 degrees gives 2, is clamped to 1 and stops at 45.
    const float r = a < 0 ? a / std::fabs(rotator->minRotation) : a / rotator->maxRotation;
    rotator->rotation = std::clamp(r, -1.0f, 1.0f);
  } else {
    rotator->rotation = 0;
  }
  rotator->Apply();
}

}  // namespace ev
