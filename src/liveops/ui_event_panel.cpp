/*
 * Builds plain view state for the event panel, the event button and the result view, leaving the
 * drawing to others. The panel and button states are computed afresh from the event manager on
 * each call and keep nothing in the instance. The result view is instance state instead: a
 * show-result event fills it, Update counts down to its claim button, and joining an event clears
 * it. With no active event the builders return their default state.
 */
#include "liveops/ui_event_panel.h"

#include <array>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "liveops/event_manager.h"
#include "run/run_links.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEventPanel, "UIEventPanel");

using Status = EventManager::EventStatusTypes;

namespace {
// The event button asks every frame; the text changes once a second, so the last few texts
// are kept against their label and whole seconds.
std::string Countdown(const std::string& label, double seconds, bool shortVersion) {
  struct Kept {
    std::string label;
    int64_t total = -1;
    bool shortVersion = false;
    std::string text;
  };
  // Shared by the panel and the button, whose labels differ, so both texts can stay cached side by
  // side. Slots are overwritten in turn, the oldest first.
  static std::array<Kept, 4> kept;
  static size_t next = 0;
  // Clamped so that a moment already past counts as zero seconds, not a negative time.
  const int64_t total = Helper::ShownSeconds(static_cast<float>(std::max(0.0, seconds)));
  for (const Kept& k : kept)
    if (k.total == total && k.shortVersion == shortVersion && k.label == label) return k.text;
  Kept& k = kept[next];
  next = (next + 1) % kept.size();
  k = {label, total, shortVersion, label + "\n" + Helper::FormatSeconds(total, false, shortVersion)};
  return k.text;
}
}  // namespace

void UIEventPanel::Awake() { SetIns(this); }
void UIEventPanel::OnDestroy() {
  // Clears the registration only if it is still this instance, so one that registered later stays
  // in place.
  if (Ins() == this) SetIns(nullptr);
}

void UIEventPanel::OnEnable() {
  // The handlers capture this and are held only while the component is enabled; a result raised
  // while it is disabled does not reach the view.
  showSub = Subscription(EventManager::OnShowResult(),
                         [this](int place, const EventData::RankData& d, float delay) { ShowRewardPanel(place, d, delay); });
  joinSub = Subscription(EventManager::OnJoinedEvent(), [this] { HideRewardPanel(); });
}
void UIEventPanel::OnDisable() {
  showSub.Reset();
  joinSub.Reset();
}

void UIEventPanel::Update() {
  if (!result.shown || result.claimShown) return;
  // Unscaled time keeps the delay running at its normal pace when the game's time scale is slowed
  // or zero.
  claimDelay -= Time::unscaledDeltaTime;
  if (claimDelay <= 0) result.claimShown = true;
}

// The place is 0-based: 0 gives "1st Place", 2 gives "3rd Place". Without an event manager the
// score and rewards show as 0.
void UIEventPanel::ShowRewardPanel(int place, const EventData::RankData& data, float buttonDelay) {
  const EventManager* em = EventManager::Ins();
  // Starts from a blank result so nothing of an earlier one remains, including its claim button.
  result = {};
  result.shown = true;
  result.finalScore = "Final Score: " + Helper::AmountString(em ? em->GetCurrentScore() : 0);
  result.placedText = "You placed " + Helper::Ordinal(place + 1);
  result.firstPlaceView = place == 0 && em && !em->IsRepeatableReward();
  result.heading = Helper::Ordinal(place + 1) + " Place";
  result.gems = em ? em->GetGemsReward(data.GemReward) : 0;
  result.tokens = em ? em->GetTokenReward(data.TokenReward) : 0;
  claimDelay = buttonDelay;
  // Without a delay the claim button is there at once, not only after the next Update.
  result.claimShown = buttonDelay <= 0;
}

void UIEventPanel::HideRewardPanel() { result = {}; }

void UIEventPanel::ShowUpgradesScreen() { RunLinks::ShowPanel(kUpgradesPanelName); }
void UIEventPanel::ShowEventScreen() { RunLinks::ShowPanel(EventManager::kPanelName); }

UIEventPanel::PanelState UIEventPanel::BuildPanel() {
  PanelState p;
  const EventManager* em = EventManager::Ins();
  const EventData* ev = em ? em->GetActiveEvent() : nullptr;
  const EventManager::EventMetaData* meta = em ? em->GetActiveEventMeta() : nullptr;
  // Past this check em, ev and meta are all non-null, which the rest of the method relies on.
  if (!ev || !meta) return p;
  p.hasEvent = true;
  const Status status = meta->GetStatus();
  // Counts the attempt under way: 0 wins gives "I", 2 wins give "III".
  p.title = ev->Name + " " + Helper::ToRoman(meta->TotalWins + 1);
  p.scoreLine = status == Status::WAITING ? "Mine <color=yellow>Gold</color> to earn prizes!"
                                          : "Score: " + Helper::AmountString(meta->CurrentValue);
  p.resourceIcon = ev->ResourceIcon;
  p.cover = status == Status::WAITING;
  const ResourceManager* rm = ResourceManager::Ins();
  const bool gemsHeld = rm && rm->RT_HardCurrency && rm->HasResource(rm->RT_HardCurrency, em->GemCostForIncomeDoubler, true);
  p.doubleIncomeBought = em->IncomeDoublerActive();
  // Can be bought only during a running event, once, and with enough gems held.
  p.doubleIncomeInteractable = status == Status::ACTIVE && !p.doubleIncomeBought && gemsHeld;
  p.doubleIncomePrice = em->GemCostForIncomeDoubler;
  if (status == Status::COMPLETED) {
    p.claimShown = true;
  } else if (status == Status::ACTIVE) {
    p.countdownShown = true;
    p.countdownText = Countdown("Ends in", em->TimeRemaining(), false);
  } else {
    // Neither completed nor active: the cooldown is shown until it reaches zero, then the start
    // button takes its place.
    if (em->Countdown() > 0) {
      p.countdownShown = true;
      p.countdownText = Countdown("Ready in", em->Countdown(), false);
    } else {
      p.startShown = true;
      p.startLabel = "Start Event";
    }
  }
  const int32_t place = em->GetCurrentPlace();
  // In first place the running event can be ended early. This must follow the status branch above,
  // because it hides the countdown that branch switched on.
  if (place == 0 && status == Status::ACTIVE) {
    p.startShown = true;
    p.startLabel = "End Event";
    p.countdownShown = false;
  }
  // Here i is the 0-based place, compared directly with the current place; the mark appears only
  // while the event is active.
  auto entry = [&](const EventData::RankData& r, int i) {
    PrizeEntry e;
    e.placeText = Helper::Ordinal(i + 1) + " Place";
    e.current = status == Status::ACTIVE && place == i;
    if (e.current) e.placeText += "\n<size=-20>Current Rank</size>";
    e.points = em->GetPointsRequired(r.PointRequirement);
    e.gems = em->GetGemsReward(r.GemReward);
    e.tokens = em->GetTokenReward(r.TokenReward);
    e.suitIcon = r.Suit.SuitIcon;
    e.suitInfo = r.Suit.Info;
    return e;
  };
  if (const EventData::RankData* first = em->GetFirstPlazePrice()) {
    PrizeEntry e = entry(*first, 0);
    e.firstPlace = true;
    e.repeatable = em->IsRepeatableReward();
    p.prizes.push_back(std::move(e));
  }
  // First place is not part of Ranks, so Ranks[0] is place 1 and reads "2nd Place", even when
  // there is no first prize to list.
  for (size_t k = 0; k < ev->Ranks.size(); ++k) {
    PrizeEntry e = entry(ev->Ranks[k], static_cast<int>(k) + 1);
    e.secondPlaceFrame = k == 0;
    p.prizes.push_back(std::move(e));
  }
  return p;
}

UIEventPanel::ButtonState UIEventPanel::BuildButton() {
  ButtonState b;
  const EventManager* em = EventManager::Ins();
  const EventManager::EventMetaData* meta = em ? em->GetActiveEventMeta() : nullptr;
  if (!meta) return b;
  const Status status = meta->GetStatus();
  const bool cooldownLeft = em->Countdown() > 0;
  // Marks the two states that wait for the player: an event ready to start and a reward ready to
  // claim.
  b.exclamation = (status == Status::WAITING && !cooldownLeft) || status == Status::COMPLETED;
  if (status == Status::ACTIVE) {
    b.text = Countdown("Time Left", em->TimeRemaining(), true);
  } else if (status == Status::WAITING && cooldownLeft) {
    b.iconAlpha = 0.5f;
    b.text = Countdown("Starts in", em->Countdown(), true);
  }
  return b;
}

}  // namespace ev
