// A tab: when its toggle is switched on and PanelToOpen is not open, PanelToOpen opens on top
// and every panel of PanelToClose is hidden. The toggle mirrors whether its panel is open, so
// a row of tabs always shows the tab in front (and a tab pressed twice stays on).
#pragma once
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Panel;
class Toggle;

class UISubMenuToggle : public Component {
 public:
  Ref<Panel> PanelToOpen;
  std::vector<Ref<Panel>> PanelToClose;

  void OnToggleChanged(bool on);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  Ref<Toggle> toggle;
  Subscription token;
};

}  // namespace ev
