// Weapon aiming: the controller turns its entity's gun towards the current target within
// the rotator's limits (the head follows by half), and back to rest without a target.
// Prefab components: "GunRotator" {"rotateObject": path, "headObject": path, "maxRotation",
// "minRotation"} and "GunRotatorController" {"shouldAlign"} on the entity's node.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/node.h"

namespace ev {

class Entity;

class GunRotator : public Component {
 public:
  Node* rotateObject = nullptr;
  Node* headObject = nullptr;
  float rotation = 0;  // -1..1
  float maxRotation = 45;
  float minRotation = -45;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  // Angle of the rotating node for the current rotation value.
  float Angle() const { return minRotation + (maxRotation - minRotation) * (rotation * 0.5f + 0.5f); }
  void Apply();

 private:
  std::string rotatePath, headPath;
};

class GunRotatorController : public Component {
 public:
  GunRotator* rotator = nullptr;
  Entity* entity = nullptr;
  bool shouldAlign = false;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Update() override;
};

}  // namespace ev
