/*
 * Combines the groups on a node and its ancestors: For walks up afresh on each call, while
 * FindGroupsAbove stores the groups it finds for Hidden to reuse.
 */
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
      // Skips only this group; those above still count, so enabled alphas 0.5 and 0.5 give 0.25.
      if (!g->Enabled()) continue;
      e.alpha *= g->alpha;
      e.interactable = e.interactable && g->interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
    }
  return e;
}

void HiddenSubtree::FindGroupsAbove(const Node& node) const {
  version = Node::StructureVersion();
  of = &node;
  above.clear();
  // Disabled groups are stored too, because Hidden checks Enabled() at each ask.
  for (const Node* n = &node; n; n = n->Parent())
    for (const auto& c : n->Components())
      if (!c->IsDestroyed() && c->Is<CanvasGroup>()) above.push_back(static_cast<const CanvasGroup*>(c.get()));
}

void CanvasGroup::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  alpha = JsonGet<float>(f, "alpha", alpha);
  interactable = JsonGet<bool>(f, "interactable", interactable);
  blocksRaycasts = JsonGet<bool>(f, "blocksRaycasts", blocksRaycasts);
}

}  // namespace ev
