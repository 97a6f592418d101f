#include "ui/ui_menu_button.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"

namespace ev {

void UIMenuButton::OnEnable() {
  if (auto* b = GetComponent<Button>()) {
    boundButton = b;
    clickToken = b->onClick.Subscribe([this] { TogglePanel(); });
  }
  RefreshColor();
}

void UIMenuButton::OnDisable() {
  if (Button* b = boundButton.GetEvenIfDestroyed()) b->onClick.Unsubscribe(clickToken);
  boundButton.Reset();
}

void UIMenuButton::TogglePanel() {
  PanelManager* pm = PanelManager::Ins();
  Panel* target = PanelToShow.Get();
  if (!pm || !target) return;
  if (target->IsOpen()) {
    if (Panel* def = DefaultPanel.Get()) pm->ShowPanel(def);
  } else {
    pm->ShowPanel(target);
    target->AddOnClose([this, self = Ref<UIMenuButton>(this)] {
      if (self) RefreshColor();
    });
  }
  RefreshColor();
}

void UIMenuButton::RefreshColor() {
  auto* img = GetComponent<Image>();
  if (!img) return;
  Panel* p = PanelToShow.Get();
  img->color = (p && p->IsOpen()) ? ColorActive : ColorInactive;
}

}  // namespace ev
