// The tournament screen "[Panel] Tournament": the event's name and rules, the countdown, the
// place while playing, the join / leave button with its confirmations, the prize list with
// one entry per band (the player's band marked while in process) and the way to the
// tournament research. Until the service has logged the player in the join area gives way
// to a note on the service (not set, connecting, cannot be reached, refused); a logged-in
// player whose service stops answering reads that in place of the rules.
//
// Node paths under the panel: Content/{EventName, Info, Connection, Timer, Place,
// JoinArea/JoinButton, Offline, UpgradesArea/UpgradesButton, Prizes/Entry<n>, Cover}, JoinConfirm/{Yes, No},
// LeaveConfirm/{Yes, No}, Header/BackButton.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "ui/panel.h"
#include "ui/tournament/tournament_prize_row.h"

namespace ev {

class Button;
class Image;
class Text;

class UITournamentPanel : public Component, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Tournament";

  // What the screen shows.
  bool joinAreaShown = false, infoShown = true, upgradesShown = false, upgradesInteractable = false;
  bool coverShown = true;
  bool connectionShown = false;  // logged in, but the service stopped answering
  std::string joinLabel = "Join\nEvent", placeText, timerText, eventName, serviceText;
  bool joinInteractable = false;
  bool leaving = false;  // the button leaves rather than joins
  int builtEventId = -1;
  std::vector<TournamentPrizeRow> Entries;

  Ref<Panel> MyPanel;
  Ref<Node> Content, JoinArea, Offline, Info, UpgradesArea, Prizes, Cover, JoinConfirm, LeaveConfirm;
  Ref<Button> JoinButton, UpgradesButton;
  Ref<Text> EventNameText, TimerText, PlaceText, OfflineText, ConnectionText;

  static UITournamentPanel* Create(Scene& scene, Node* parent);

  void Refresh();
  void RebuildPrizes();
  // The join / leave button: opens the matching confirmation.
  void PressJoinLeave();
  void ConfirmJoin();
  void ConfirmLeave();
  void CloseConfirmations();
  void OpenUpgrades();

  void ShowPanel() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Subscription eventWatch;
  double sinceRefresh = 0;
};

}  // namespace ev
