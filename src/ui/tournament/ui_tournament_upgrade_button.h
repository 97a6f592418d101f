// The tournament's upgrades button on the game screen: there only while a tournament is in
// process; opens the tournament research unless it is already showing.
//
// Node path under the HUD: TournamentUpgradeButton.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class UITournamentUpgradeButton : public Component {
 public:
  static constexpr const char* kResearchPanel = "[Panel] Research - Tournaments";
  bool shown = false;
  Ref<Node> ButtonNode;

  static UITournamentUpgradeButton* Create(Node* parent);
  void Refresh();
  // Opens the research; false when it was showing already (or the button is not there).
  bool Press();
  void OnEnable() override;
  void OnDisable() override;

 private:
  Subscription eventWatch;
};

}  // namespace ev
