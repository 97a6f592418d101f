// The zone screen's widgets over the zone screen's logic (UIAreaPanel, run/ui_area_panel.h):
// one card per button with the zone's icon, name and description, its requirement rows with
// check marks, the current zone marked; pressing a card moves there when its requirements
// are met. Requirements are re-read when the screen is shown, after a move, and twice a
// second while it is open (holdings change as the fight goes on).
//
// Node paths under "[Panel] Zones": List/Content/Zone<n> (n from 1), Header/BackButton.
#pragma once
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace ev {

class Button;
class UIAreaPanel;

class UIZoneScreen : public Component, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Zones";
  static constexpr double kRefreshSeconds = 0.5;

  struct Card {
    Ref<Button> Button_;
    Ref<Image> Background, Icon;
    Ref<Text> Name, Description;
    Ref<Node> CurrentMark;
    std::vector<Ref<Text>> Rows;
    std::vector<Ref<Image>> Checks;
  };
  std::vector<Card> Cards;
  Ref<UIAreaPanel> Logic;
  Ref<Node> BlockingOverlay;

  static UIZoneScreen* Create(Scene& scene, Node* parent);
  void Press(int index);
  void Apply();

  void ShowPanel() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Subscription areaToken;
  bool subscribed = false;
  double sinceRefresh = 0;
};

}  // namespace ev
