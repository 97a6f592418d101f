// Keeps a bomb proxy just below the middle of the camera's view, so bombs thrown at random
// fly in from the squad's side of the screen.
// Prefab component "BombLaunchPoint": Offset [x, y] from the bottom centre of the view.
#pragma once
#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class BombLaunchPoint : public Component {
 public:
  Vec2 Offset{0, 1};

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Update() override;
};

}  // namespace ev
