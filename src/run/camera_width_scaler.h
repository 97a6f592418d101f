// Start-up sizing for scenes that want a fixed visible width whatever the screen's shape:
// the camera's half-height becomes widthToBeSeen x height / width x 0.5, and its height is
// nudged by how far the screen is from a 3:4 shape.
//
// Prefab component "CameraAspectScaler", fields: widthToBeSeen, yRatioOffset, ScreenSize [w, h].
#pragma once
#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class CameraAspectScaler : public Component {
 public:
  float widthToBeSeen = 18;
  float yRatioOffset = 1;
  Vec2 ScreenSize{1080, 1920};

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
};

}  // namespace ev
