// Passes a panel's showing on to its sub-panels: when the panel is shown, every active object
// of SubMenus has ShowPanel called on its panel views.
#pragma once
#include <vector>

#include "engine/node.h"
#include "ui/panel.h"

namespace ev {

class UICheckSubPanels : public Component, public IPanelView {
 public:
  std::vector<Ref<Node>> SubMenus;
  void ShowPanel() override;
};

}  // namespace ev
