// The banner on the game screen while a tournament is in process: the place, the band reached
// and the highest wave of the tournament run.
//
// Node paths under the HUD: TournamentBanner/{Place, Rank, Wave}.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Text;

class UITournamentBanner : public Component {
 public:
  bool shown = false;
  std::string placeText, rankText, waveText;
  Ref<Node> Box;
  Ref<Text> Place, Rank, Wave;

  static UITournamentBanner* Create(Node* parent);
  void Refresh();
  void OnEnable() override;
  void OnDisable() override;

 private:
  Subscription eventWatch, waveWatch;
};

}  // namespace ev
