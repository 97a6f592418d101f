// A menu button that toggles its panel: pressed while PanelToShow is open it goes back to
// DefaultPanel, otherwise it shows PanelToShow. Its image wears ColorActive while its panel
// is open and ColorInactive otherwise.
#pragma once
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"

namespace ev {

class Panel;
class Button;
class Image;

class UIMenuButton : public Component {
 public:
  Ref<Panel> PanelToShow;
  Ref<Panel> DefaultPanel;
  // Further panels of the same screen (its tabs): while one is open the button is active.
  std::vector<Ref<Panel>> RelatedPanels;
  Color ColorActive{1.0f, 0.62f, 0.22f, 1};
  Color ColorInactive{0.24f, 0.2f, 0.27f, 1};

  void TogglePanel();
  bool IsActive() const;
  // The image colour for the panel's state now.
  void RefreshColor();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { RefreshColor(); }

 private:
  Subscription clickToken;
  Ref<Button> boundButton;
  // The node's image as of a Node::StructureVersion: the colour is set every frame.
  Image* image = nullptr;
  uint64_t imageVersion = ~uint64_t{0};
};

}  // namespace ev
