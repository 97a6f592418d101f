/*
 * Calls the panel views of each sub-menu still active when its turn comes.
 */
#include "ui/ui_check_sub_panels.h"

namespace ev {

void UICheckSubPanels::ShowPanel() {
  for (auto& ref : SubMenus) {
    Node* n = ref.Get();
    if (!n || !n->ActiveInHierarchy()) continue;
    for (auto* v : n->GetComponents<IPanelView>()) v->ShowPanel();
  }
}

}  // namespace ev
