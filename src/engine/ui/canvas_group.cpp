#include "engine/ui/canvas_group.h"

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(CanvasGroup, "CanvasGroup");

CanvasGroup::Effective CanvasGroup::For(const Node& node) {
  Effective e;
  for (const Node* n = &node; n; n = n->Parent())
    for (auto* g : n->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      e.alpha *= g->alpha;
      e.interactable = e.interactable && g->interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
    }
  return e;
}

bool HiddenSubtree::Hidden(const Node& node) const {
  if (version != Node::StructureVersion() || of != &node) {
    version = Node::StructureVersion();
    of = &node;
    above.clear();
    for (const Node* n = &node; n; n = n->Parent())
      for (const auto& c : n->Components())
        if (!c->IsDestroyed() && c->Is<CanvasGroup>()) above.push_back(static_cast<const CanvasGroup*>(c.get()));
  }
  bool transparent = false, passesPointer = false;
  for (const CanvasGroup* g : above) {
    if (!g->Enabled()) continue;
    transparent = transparent || g->alpha <= 0;
    passesPointer = passesPointer || !g->blocksRaycasts;
    if (transparent && passesPointer) return true;  // a closed panel is mostly its own group
  }
  return false;
}

void CanvasGroup::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  alpha = JsonGet<float>(f, "alpha", alpha);
  interactable = JsonGet<bool>(f, "interactable", interactable);
  blocksRaycasts = JsonGet<bool>(f, "blocksRaycasts", blocksRaycasts);
}

}  // namespace ev
