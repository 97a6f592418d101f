/*
 * Toggles between a screen and the default panel on a click, reading the panels' own open state
 * instead of keeping a flag, so changes made elsewhere are followed.
 */
#include "ui/ui_menu_button.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"

namespace ev {

void UIMenuButton::OnEnable() {
  if (auto* b = GetComponent<Button>()) {
    boundButton = b;
    clickToken = Subscription(b->onClick, [this] { TogglePanel(); });
  }
  RefreshColor();
}

void UIMenuButton::OnDisable() {
  clickToken.Reset();
  boundButton.Reset();
}

void UIMenuButton::TogglePanel() {
  PanelManager* pm = PanelManager::Ins();
  Panel* target = PanelToShow.Get();
  if (!pm || !target) return;
  // An open related panel counts too: a press while a tab is showing leads to DefaultPanel, not to
  // PanelToShow.
  if (IsActive()) {
    if (Panel* def = DefaultPanel.Get()) pm->ShowPanel(def);
  } else {
    pm->ShowPanel(target);
    target->AddOnClose([this, self = Ref<UIMenuButton>(this)] {
      if (self) RefreshColor();
    });
  }
  RefreshColor();
}

bool UIMenuButton::IsActive() const {
  if (Panel* p = PanelToShow.Get(); p && p->IsOpen()) return true;
  for (auto& r : RelatedPanels)
    if (Panel* p = r.Get(); p && p->IsOpen()) return true;
  return false;
}

void UIMenuButton::RefreshColor() {
  // The raw pointer is looked up again only when the version has moved; the all-ones start value
  // brings about the first lookup.
  if (imageVersion != Node::StructureVersion()) {
    imageVersion = Node::StructureVersion();
    image = GetComponent<Image>();
  }
  Image* img = image;
  if (!img) return;
  img->color = IsActive() ? ColorActive : ColorInactive;
}

}  // namespace ev
