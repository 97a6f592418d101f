// A purely visual flight from an origin node to a target node over `duration` seconds: the
// position follows timeCurve, the sprite rises offsetStrength x offsetCurve above the line
// and points at the target; the sprite hides from t = 1 on. Curves are keyframe lists
// [[t, v], ...] read with linear steps (default: timeCurve straight, offsetCurve a hump).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"

namespace ev {

struct KeyCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float t) const;
  static KeyCurve FromJson(const nlohmann::json& j, KeyCurve def);
};

class ProjectileLerp : public Component {
 public:
  Ref<Node> origin;
  Ref<Node> target;
  Node* spriteObject = nullptr;
  float duration = 1;
  KeyCurve timeCurve{{{0.0f, 0.0f}, {1.0f, 1.0f}}};
  KeyCurve offsetCurve{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}};
  float offsetStrength = 1;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  float Progress() const;

 private:
  std::string spritePath = "Sprite";
  double startTime = 0;
  float distance = 0;
};

}  // namespace ev
