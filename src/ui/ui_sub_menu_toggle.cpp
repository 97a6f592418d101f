/*
 * Keeps a toggle and a panel in step both ways: a switch-on opens the panel through PanelManager,
 * and LateUpdate copies the panel's open state back to the toggle.
 */
#include "ui/ui_sub_menu_toggle.h"

#include "engine/ui/toggle.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"

namespace ev {

void UISubMenuToggle::OnEnable() {
  if (auto* t = GetComponent<Toggle>()) {
    toggle = t;
    token = Subscription(t->onValueChanged, [this](bool on) { OnToggleChanged(on); });
  }
}

void UISubMenuToggle::OnDisable() {
  token.Reset();
  toggle.Reset();
}

void UISubMenuToggle::Start() {
  if (Toggle* t = toggle.Get())
    if (t->IsOn()) OnToggleChanged(true);
}

void UISubMenuToggle::OnToggleChanged(bool on) {
  Panel* open = PanelToOpen.Get();
  PanelManager* pm = PanelManager::Ins();
  if (!on || !open || open->IsOpen() || !pm) return;
  pm->ShowPanelKeepOthers(open);
  for (auto& p : PanelToClose)
    if (Panel* c = p.Get(); c && c != open) pm->HidePanel(c);
}

void UISubMenuToggle::LateUpdate() {
  Toggle* t = toggle.Get();
  Panel* open = PanelToOpen.Get();
  // Set without notifying, so this correction does not come back through OnToggleChanged as a
  // press.
  if (t && open && t->IsOn() != open->IsOpen()) t->SetIsOnWithoutNotify(open->IsOpen());
}

}  // namespace ev
