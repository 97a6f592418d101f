/*
 * Shows or hides a mark by the held amounts of the watched kinds. Every update of a kind leads to
 * Refresh, which checks them all again.
 */
#include "ui/chests/ui_gacha_notifier.h"

#include "economy/resource_manager.h"
#include "economy/resource_type.h"

namespace ev {

void UIGachaNotifier::OnEnable() {
  // Cleared first, so a second call replaces the subscriptions.
  watch.clear();
  for (ResourceType* t : ResourcesToCheck)
    if (t) watch.emplace_back(t->OnResourceUpdated, [this](ResourceType*) { Refresh(); });
  Refresh();
}

void UIGachaNotifier::Refresh() {
  const ResourceManager* rm = ResourceManager::Ins();
  bool any = false;
  for (const ResourceType* t : ResourcesToCheck) any = any || (rm && t && rm->GetAmount(t) > 0);
  if (Node* m = Mark.Get()) m->SetActive(any);
}

bool UIGachaNotifier::Showing() const {
  const Node* m = Mark.Get();
  return m && m->ActiveSelf();
}

}  // namespace ev
