// A menu button that toggles its panel: pressed while PanelToShow is open it goes back to
// DefaultPanel, otherwise it shows PanelToShow. Its image wears ColorActive while its panel
// is open and ColorInactive otherwise.
#pragma once
#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"

namespace ev {

class Panel;
class Button;

class UIMenuButton : public Component {
 public:
  Ref<Panel> PanelToShow;
  Ref<Panel> DefaultPanel;
  Color ColorActive{1.0f, 0.62f, 0.22f, 1};
  Color ColorInactive{0.55f, 0.52f, 0.5f, 1};

  void TogglePanel();
  // The image colour for the panel's state now.
  void RefreshColor();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { RefreshColor(); }

 private:
  EventToken clickToken = 0;
  Ref<Button> boundButton;
};

}  // namespace ev
