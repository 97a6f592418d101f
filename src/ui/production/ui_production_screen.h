// The production screen ("[Panel] Production", the main menu's forge button): one card per
// station in the content's order, in a scrolling list. The cards are redrawn every frame
// while the screen is open (time bars move), and not at all while it is closed.
//
// Node paths under "[Panel] Production": List/Content/<TypeID> with QueueButton, MaxButton,
// Lock; Header/BackButton.
#pragma once
#include <vector>

#include "engine/node.h"
#include "ui/panel.h"

namespace ev {

class Scene;
class UIProductionStation;

class UIProductionScreen : public Component, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Production";
  static constexpr float kCardHeight = 400, kCardGap = 24;

  std::vector<Ref<UIProductionStation>> Cards;

  static UIProductionScreen* Create(Scene& scene, Node* parent);
  void Refresh();

  void ShowPanel() override { Refresh(); }
  void Update() override;
};

// The production screen and the earnings-while-away panel, for the ui module.
void BuildProductionScreen(Scene& scene);
void BuildOfflineGainsPanel(Scene& scene);

}  // namespace ev
