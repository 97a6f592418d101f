// The earnings-while-away panel as the player sees it ("[Panel] Offline Gains"): a dimmed
// field, a box with the caption, the time away (with the limit badge once the cap is
// reached), one display per resource slot and the double or the claim button. It opens on
// top of whatever is open while the logic (production/ui_offline_gains.h) shows earnings and
// closes when they are claimed; its buttons call that logic.
#pragma once
#include <vector>

#include "engine/node.h"
#include "ui/panel.h"

namespace ev {

class Scene;
class Text;
class Button;
class UICurrencyInfo;

class UIOfflineGainsView : public Component {
 public:
  static constexpr const char* kPanelName = "[Panel] Offline Gains";

  Ref<Panel> MyPanel;
  Ref<Text> Caption, Timer;
  Ref<Node> CapBadge;
  std::vector<Ref<UICurrencyInfo>> Slots;
  Ref<Button> DoubleButton, ClaimButton;

  static UIOfflineGainsView* Create(Scene& scene, Node* parent);
  // Draws the logic's state and opens or closes the panel with it.
  void Mirror();

  void LateUpdate() override;
};

}  // namespace ev
