// Opacity and input switches for a whole subtree: alpha multiplies down the tree,
// interactable and blocksRaycasts are and-ed with the groups above.
#pragma once
#include "engine/component.h"

namespace ev {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  struct Effective {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  // The combined state of every enabled group on the node and above it.
  static Effective For(const Node& node);

  // Fields: "alpha", "interactable", "blocksRaycasts".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
};

}  // namespace ev
