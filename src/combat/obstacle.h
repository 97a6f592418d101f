// Anything on the field that entities keep clear of (resource piles, rocks): entities that
// touch its collider and are within Radius of its position are nudged away.
#pragma once
#include "engine/component.h"

namespace ev {

class Obstacle : public Component {
 public:
  float Radius = 0.5f;
  // How far around it a spot counts as taken (free-spot ray tests).
  float AvoidanceRange = 0;
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
};

}  // namespace ev
