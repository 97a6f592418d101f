// The reward panel after a joined tournament has ended: the band the player finished in with
// its prizes (first and second place framed), "Final Rank: Top {0}%" and the highest wave;
// its claim button pays the band, wipes the tournament's research and resources and brings
// the normal run back.
//
// Node paths under "[Panel] Tournament Rewards": Card/{Title, Rank, Wave, Row, ClaimButton}.
#pragma once
#include <string>

#include "engine/event.h"
#include "engine/node.h"
#include "ui/panel.h"
#include "ui/tournament/tournament_prize_row.h"

namespace ev {

class Button;
class Text;

class UITournamentRewardPanel : public Component, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Tournament Rewards";

  std::string rankText, waveText;
  int paidRankIndex = -1;
  TournamentPrizeRow Row;

  Ref<Panel> MyPanel;
  Ref<Node> Card;
  Ref<Text> RankText, WaveText;
  Ref<Button> ClaimButton;

  static UITournamentRewardPanel* Create(Scene& scene, Node* parent);
  void Show();
  void Refresh();
  void Claim();

  void ShowPanel() override { Refresh(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  Subscription requestWatch, leftWatch, eventWatch;
};

}  // namespace ev
