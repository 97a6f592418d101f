// Opacity and input switches for a whole subtree: alpha multiplies down the tree,
// interactable and blocksRaycasts are and-ed with the groups above.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"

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

// Whether a subtree is shut away: some enabled group on the node or above it is fully
// transparent and some lets the pointer through, so nothing of it is drawn or hit (a closed
// panel). The groups above are looked up again only when the tree's shape or its components
// change; their settings are read at every ask.
class HiddenSubtree {
 public:
  // Asked for every layout group of every canvas each frame: the settings are read inline,
  // the groups above looked up again out of line.
  bool Hidden(const Node& node) const {
    if (version != Node::StructureVersion() || of != &node) FindGroupsAbove(node);
    bool transparent = false, passesPointer = false;
    for (const CanvasGroup* g : above) {
      if (!g->Enabled()) continue;
      transparent = transparent || g->alpha <= 0;
      passesPointer = passesPointer || !g->blocksRaycasts;
      if (transparent && passesPointer) return true;  // a closed panel is mostly its own group
    }
    return false;
  }

 private:
  void FindGroupsAbove(const Node& node) const;
  mutable std::vector<const CanvasGroup*> above;
  mutable const Node* of = nullptr;
  mutable uint64_t version = ~uint64_t{0};
};

}  // namespace ev
