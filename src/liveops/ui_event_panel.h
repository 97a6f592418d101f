// The mining event panel and the event button: what they show, computed from the event
// manager (titles, score line, countdowns, the prize list with the current place, the
// result view after a run). The interface layer draws it and binds the buttons to the
// manager (JoinEvent, ClaimReward, DoubleIncome).
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/singleton.h"
#include "liveops/event_data.h"

namespace ev {

class UIEventPanel : public Singleton<UIEventPanel> {
 public:
  // The event's own research page (bought with event tokens); the tab of each page names the other.
  static constexpr const char* kUpgradesPanelName = "[Panel] Research - Event";
  static constexpr const char* kUpgradesTabLabel = "Upgrades";
  static constexpr const char* kEventTabLabel = "Event";
  struct PrizeEntry {
    std::string placeText;  // "1st Place", with "Current Rank" below at the current place
    bool current = false;   // green and scaled to 1.05
    bool firstPlace = false;
    bool repeatable = false;
    bool secondPlaceFrame = false;
    int32_t points = 0, gems = 0, tokens = 0;
    std::string suitIcon;
    std::vector<EventData::SuitInfoLine> suitInfo;
  };
  struct PanelState {
    bool hasEvent = false;
    std::string title, scoreLine, resourceIcon;
    bool cover = false;
    bool startShown = false;
    std::string startLabel;
    bool claimShown = false;
    bool countdownShown = false;
    std::string countdownText;
    bool doubleIncomeInteractable = false, doubleIncomeBought = false;
    int32_t doubleIncomePrice = 0;
    std::vector<PrizeEntry> prizes;
  };
  struct ResultState {
    bool shown = false;
    std::string finalScore, placedText, heading;
    bool firstPlaceView = false;
    int32_t gems = 0, tokens = 0;
    bool claimShown = false;
  };
  struct ButtonState {
    bool exclamation = false;
    std::string text;
    float iconAlpha = 1;  // the target; the view fades over 0.25 s
  };

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  static PanelState BuildPanel();
  static ButtonState BuildButton();
  const ResultState& Result() const { return result; }
  // Opens the event screen directly on its upgrades page, or back on the event page.
  static void ShowUpgradesScreen();
  static void ShowEventScreen();
  void ShowRewardPanel(int place, const EventData::RankData& data, float buttonDelay);
  void HideRewardPanel();

 private:
  ResultState result;
  double claimDelay = 0;
  Subscription showSub, joinSub;
};

}  // namespace ev
