// The root of a widget tree. It fills the 1080x1920 reference canvas, runs the pointer
// through its widgets once a frame (clicks, drags, scrolling), lays out its layout groups,
// and answers Input's "is the pointer over the interface" for the whole game. Canvases with
// a higher sortingOrder draw later and take the pointer first.
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"

namespace ev {

class Scene;
class Node;

class Canvas : public Component {
 public:
  int sortingOrder = 0;

  // A root node with a Canvas (and its full-size Widget).
  static Canvas* Create(Scene& scene, const std::string& name, int sortingOrder = 0);
  // Enabled canvases, lowest sortingOrder first (the drawing order).
  static std::vector<Canvas*> Enabled();

  // Fields: "sortingOrder".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
};

}  // namespace ev
