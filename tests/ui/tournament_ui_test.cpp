// What the tournament's button, banner, screen, reward panel and upgrades button show, in
// the real game scene against the real service.
#include <gtest/gtest.h>

#include <functional>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/input.h"
#include "engine/ui/image.h"
#include "engine/ui/text_field.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"
#include "engine/ui/text.h"
#include "liveops/tournament_fixture.h"
#include "liveops/tutorial.h"
#include "run/run_links.h"
#include "run/wave_manager.h"
#include "ui/offers/ui_ad_panel.h"
#include "ui/settings/ui_settings_panel.h"
#include "ui/panel_manager.h"
#include "ui/tournament/ui_tournament_banner.h"
#include "ui/tournament/ui_tournament_button.h"
#include "ui/tournament/ui_tournament_panel.h"
#include "ui/tournament/ui_tournament_reward_panel.h"
#include "ui/tournament/ui_tournament_upgrade_button.h"

namespace ev::test {
namespace {

// Builds the real game scene, moves the tournament and the run along through their managers, then
// reads what the widgets show. Online starts the service, publishes a window and builds a game
// connected to it; the offline tests build the game without a service. Tests move the clock,
// change waves or press controls, let pending work finish with Settle and then compare texts,
// flags and active nodes. Widgets are looked up in the current scene, so the game must be built
// before Find or PanelNamed is used. Where a widget does not redraw itself on a change, the test
// calls its Refresh first.
class TournamentUi : public TournamentFixture {
 protected:
  template <class T>
  T& Find() {
    // The reference is valid only while the scene holds a T, so build the game before calling
    // this.
    T* t = GetScene().FindObjectOfType<T>(true);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  UITournamentButton& Button() { return Find<UITournamentButton>(); }
  // Sixteen is the first wave at which the tournament button is usable; 15 still leaves it locked.
  void Unlock() { WaveManager::Ins()->SetWave(16, -1); }
  // startedAgo is in seconds and may be negative, and minutes is the length of the window. (60,
  // 120) opened a minute ago and has about 119 minutes left; (-3600, 60) opens in an hour and
  // lasts an hour.
  void Online(double startedAgo, int minutes) {
    StartBackend();
    // The window is published before the game is built, so it is already there when the game first
    // asks for it.
    Schedule(startedAgo, minutes);
    BuildOnline();
    Settle();
  }
  Panel* PanelNamed(const char* name) { return PanelManager::Ins()->FindPanel(name); }
};

TEST_F(TournamentUi, TheButtonIsLockedUntilWaveSixteenAndSaysWhenItIsOffline) {
  BuildGame("");
  UITournamentButton& b = Button();
  // Waves 15 and 16 are the two sides of the unlock limit, so an error of one wave in either
  // direction fails this test.
  WaveManager::Ins()->SetWave(15, -1);
  b.Refresh();
  EXPECT_TRUE(b.locked);
  EXPECT_FALSE(b.interactable);
  EXPECT_EQ(b.sprite, UITournamentButton::kSpriteLocked);
  EXPECT_EQ(b.text, "");
  Unlock();  // the wave change redraws it
  EXPECT_FALSE(b.locked);
  EXPECT_EQ(b.text, "Offline");
  // Unlocked with nothing to join: the button is dimmed to half and carries no mark. Full opacity
  // is kept for a tournament that is ready.
  EXPECT_FLOAT_EQ(b.targetOpacity, 0.5f);
  EXPECT_FALSE(b.mark);
}

TEST_F(TournamentUi, TheButtonCountsDownAndMarksAReadyTournament) {
  Online(-3600, 60);  // starts in an hour
  Unlock();
  UITournamentButton& b = Button();
  b.Refresh();
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_ON_COOLDOWN);
  // The expected time is read right after Refresh with no step in between, so both texts come from
  // the same moment.
  EXPECT_EQ(b.text, "Starts In\n" + Helper::FormatTime(Tm().TimeLeftTillStart()));
  EXPECT_FALSE(b.mark);
  EXPECT_FLOAT_EQ(b.targetOpacity, 0.5f);
  EXPECT_EQ(b.sprite, UITournamentButton::kSpriteEvent);

  // The start is an hour away, so 61 minutes land about a minute inside the 60-minute window.
  // Refresh is not called afterwards: the button has to redraw itself once the new event data is
  // in.
  Clock().Set(Clock().UtcNow() + std::chrono::minutes(61));
  Tm().CheckEventData(true);
  Settle();
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_READY);
  EXPECT_EQ(b.text, "Event\nReady!");
  EXPECT_TRUE(b.mark);
  EXPECT_FLOAT_EQ(b.targetOpacity, 1.0f);

  // Joining turns the countdown from the start to the end of the window and takes the mark away,
  // as there is nothing left to call the player to.
  ASSERT_TRUE(Tm().JoinEvent());
  b.Refresh();
  EXPECT_EQ(b.text, "Ends In\n" + Helper::FormatTime(Tm().TimeLeftTillEnd()));
  EXPECT_FALSE(b.mark);
}

TEST_F(TournamentUi, TheBannerShowsPlaceBandAndWaveOnlyInProcess) {
  Online(60, 120);
  UITournamentBanner& banner = Find<UITournamentBanner>();
  EXPECT_FALSE(banner.shown);
  ASSERT_TRUE(Tm().JoinEvent());
  // The tournament's run begins at wave 1, so three increases make 4 the highest wave. Place 1 of
  // 100 is the top 1 percent, which gives the rank text.
  for (int i = 0; i < 3; ++i) WaveManager::Ins()->IncreaseWave(true);
  Settle();
  EXPECT_TRUE(banner.shown);
  EXPECT_EQ(banner.placeText, "Current Place: 1/100");
  EXPECT_EQ(banner.rankText, "Current Rank: Top 1%");
  EXPECT_EQ(banner.waveText, "Highest Wave: 4");
  // The node is checked besides the shown flag, so the flag cannot say one thing while the scene
  // shows another.
  EXPECT_TRUE(banner.Box.Get()->ActiveSelf());
}

TEST_F(TournamentUi, TheScreenHidesTheJoinAreaOffline) {
  BuildGame("");
  PanelManager::Ins()->ShowPanel(UITournamentPanel::kPanelName);
  UITournamentPanel& p = Find<UITournamentPanel>();
  EXPECT_FALSE(p.joinAreaShown);
  EXPECT_FALSE(p.JoinArea.Get()->ActiveSelf());
  EXPECT_TRUE(p.Offline.Get()->ActiveSelf());
  EXPECT_EQ(p.OfflineText.Get()->text,
            "Tournaments are offline: no tournament service is set. Enter its address in Settings.");
}

// The screen shows the definition the title data names: its name and its own bands.
TEST_F(TournamentUi, TheScreenShowsTheAnnouncedDefinitionsBands) {
  Online(60, 120);
  PanelManager::Ins()->ShowPanel(UITournamentPanel::kPanelName);
  UITournamentPanel& p = Find<UITournamentPanel>();
  // The default definition has six bands. This count is the starting point that shows the later
  // four are a real change.
  ASSERT_EQ(p.Entries.size(), 6u);
  // The same window is announced again with only the definition changed, so the new name and bands
  // can come from nothing else.
  Schedule(60, 120, {{"tournament_definition", "1"}});
  Tm().CheckEventData(true);
  Settle();
  p.Refresh();
  EXPECT_EQ(p.eventName, "Ember Gauntlet");
  EXPECT_EQ(p.EventNameText.Get()->text, "Ember Gauntlet");
  // A fatal check, because the loop below indexes four entries.
  ASSERT_EQ(p.Entries.size(), 4u);
  const char* bands[] = {"Top 3%", "4-15%", "16-40%", "41-100%"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.Entries[i].bandText, bands[i]);
  // Destroyed nodes leave the tree at the end of a frame, so the rows are counted after one step.
  // Entries is already correct before it.
  Step(1);
  EXPECT_EQ(p.Prizes.Get()->Children().size(), 4u);  // the first definition's rows are gone
}

// What the screen and the button say while the service is set but not answering, and once
// it comes up on that address.
TEST_F(TournamentUi, TheScreenAndTheButtonSayWhenTheServiceCannotBeReached) {
  StartBackend();
  // Port and address are noted while the service runs. That gives the game a real address with
  // nothing behind it, and lets the service return later on the same one without the game being
  // told anything.
  const int port = backend.Port();
  const std::string url = backend.Url();
  backend.Kill();  // nothing listens there now
  BuildGame(url);
  Settle();
  Unlock();
  PanelManager::Ins()->ShowPanel(UITournamentPanel::kPanelName);
  UITournamentPanel& p = Find<UITournamentPanel>();
  EXPECT_EQ(Tm().ServiceState(), TournamentManager::ServiceStates::UNREACHABLE);
  EXPECT_FALSE(p.JoinArea.Get()->ActiveSelf());
  EXPECT_TRUE(p.Offline.Get()->ActiveSelf());
  EXPECT_EQ(p.OfflineText.Get()->text,
            "The tournament service at " + url + " cannot be reached. The game keeps trying; everything else plays as usual.");
  EXPECT_EQ(Button().text, "No\nConnection");
  EXPECT_EQ(p.timerText, "");  // no countdown the service has not given

  // A new process on the old port. The window is scheduled only now, since the first process was
  // stopped before it was given one.
  StartBackend({"--port", std::to_string(port)});
  Schedule(60, 120);
  // At most 20 rounds of one game second each, ending as soon as the login succeeds. If it never
  // does, the fatal check below fails instead of the loop running on.
  for (int i = 0; i < 20 && !Tm().IsLoggedIn; ++i) {  // the login is tried again every few seconds
    StepSeconds(1);
    Settle();
  }
  ASSERT_TRUE(Tm().IsLoggedIn);
  p.Refresh();
  Button().Refresh();
  EXPECT_TRUE(p.JoinArea.Get()->ActiveSelf());
  EXPECT_FALSE(p.Offline.Get()->ActiveSelf());
  EXPECT_FALSE(p.connectionShown);
  EXPECT_EQ(Button().text, "Event\nReady!");
}

TEST_F(TournamentUi, ALoggedInPlayerReadsThatTheServiceStoppedAnswering) {
  Online(60, 120);
  PanelManager::Ins()->ShowPanel(UITournamentPanel::kPanelName);
  UITournamentPanel& p = Find<UITournamentPanel>();
  EXPECT_TRUE(p.Info.Get()->ActiveSelf());
  EXPECT_FALSE(p.ConnectionText.Get()->GetNode().ActiveSelf());
  backend.Kill();
  // The forced check makes the game ask the stopped service now, so the failure is known before
  // the screen is redrawn.
  Tm().CheckEventData(true);
  Settle();
  p.Refresh();
  EXPECT_TRUE(p.joinAreaShown);  // still logged in: joining needs no answer
  // The connection message takes the place of the info text, so the two are not shown together.
  EXPECT_FALSE(p.Info.Get()->ActiveSelf());
  ASSERT_TRUE(p.ConnectionText.Get()->GetNode().ActiveSelf());
  EXPECT_NE(p.ConnectionText.Get()->text.find("does not answer. Your waves are kept"), std::string::npos);
}

// The settings row points the running game at a service and back to none, at once.
TEST_F(TournamentUi, TheSettingsAddressTakesEffectAtOnceAndIsKept) {
  // The service is up and has a window before the game is built without its address, so entering
  // the address is the only step missing for a login.
  StartBackend();
  Schedule(60, 120);
  BuildGame("");
  Unlock();
  EXPECT_EQ(Button().text, "Offline");
  UISettingsPanel* settings = UISettingsPanel::Ins();
  ASSERT_NE(settings, nullptr);
  PanelManager::Ins()->ShowPanel(UISettingsPanel::kPanelName);
  EXPECT_EQ(settings->ServiceStatusText(),
            "Tournaments are offline: no tournament service is set. Enter its address above.");

  // Works as a player would: press the field to focus it, type, give the field a frame to take the
  // text, then press Apply. A failed ASSERT leaves only this lambda, so the checks after the call
  // still run.
  auto apply = [&](const std::string& url) {
    ASSERT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Settings/Content/Service/AddressField"),
              WidgetPress::Results::CLICKED);
    Input::BeginFrame();
    Input::TypeText(url);
    Step(1);
    ASSERT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Settings/Content/Service/ApplyButton"),
              WidgetPress::Results::CLICKED);
  };
  apply(backend.Url());
  EXPECT_EQ(Tm().BackendUrl(), backend.Url());
  // Read from the preference store and not from the manager, to show that the address was saved as
  // well as used.
  EXPECT_EQ(PreferenceStore::Current().GetString(TournamentManager::kBackendUrlKey, ""), backend.Url());
  Settle();
  ASSERT_TRUE(Tm().IsLoggedIn);
  settings->RefreshServiceStatus();
  EXPECT_EQ(settings->ServiceStatusText(), "Connected to the tournament service at " + backend.Url() + ".");
  Button().Refresh();
  EXPECT_EQ(Button().text, "Event\nReady!");

  // Emptied: tournaments off again.
  auto* field = GetScene().Find("Canvas/[Panel] Settings/Content/Service/AddressField")->GetComponent<TextField>();
  // The field is pressed again because Apply was pressed last, and the keys below must reach the
  // field.
  ASSERT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Settings/Content/Service/AddressField"),
            WidgetPress::Results::CLICKED);
  // One Backspace per frame until the field is empty. The limit of 100 stops the test from hanging
  // if the key has no effect.
  for (int i = 0; i < 100 && !field->GetText().empty(); ++i) {
    Input::BeginFrame();
    Input::PressKey("Backspace");
    Step(1);
  }
  Input::BeginFrame();
  // Return submits the field without the Apply button, so this half of the test covers the second
  // way to apply an address.
  Input::PressKey("Return");
  Step(1);
  EXPECT_FALSE(Tm().IsOnline());
  // The fallback differs from the expected value, so a key missing from the store cannot pass for
  // a cleared one.
  EXPECT_EQ(PreferenceStore::Current().GetString(TournamentManager::kBackendUrlKey, "?"), "");
  Button().Refresh();
  EXPECT_EQ(Button().text, "Offline");
}

TEST_F(TournamentUi, TheScreenJoinsThroughItsConfirmationAndMarksThePlayersBand) {
  Online(60, 120);
  PanelManager::Ins()->ShowPanel(UITournamentPanel::kPanelName);
  UITournamentPanel& p = Find<UITournamentPanel>();
  EXPECT_TRUE(p.joinAreaShown);
  EXPECT_EQ(p.joinLabel, "Join\nEvent");
  EXPECT_TRUE(p.joinInteractable);
  EXPECT_TRUE(p.infoShown);
  EXPECT_TRUE(p.coverShown);
  EXPECT_EQ(p.timerText, "Ends In: " + Helper::FormatTime(Tm().TimeLeftTillEnd(), false, false));
  ASSERT_EQ(p.Entries.size(), 6u);
  const char* bands[] = {"Top 1%", "2-5%", "6-10%", "11-25%", "26-50%", "51-100%"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(p.Entries[i].bandText, bands[i]);
  // Only the two best bands are checked for a frame of their own; the third has none.
  EXPECT_EQ(p.Entries[0].frameSprite, "frame_first");
  EXPECT_EQ(p.Entries[1].frameSprite, "frame_second");
  EXPECT_EQ(p.Entries[2].frameSprite, "");

  // The button only opens the confirmation; ConfirmJoin does the joining. Leaving below takes the
  // same two steps through the same button.
  p.PressJoinLeave();
  EXPECT_TRUE(p.JoinConfirm.Get()->ActiveSelf());
  EXPECT_FALSE(Tm().JoinedEvent());  // nothing happens before the confirmation
  p.ConfirmJoin();
  Settle();
  // Joining brings up the research panel, so the screen is shown again before it is read.
  PanelManager::Ins()->ShowPanel(UITournamentPanel::kPanelName);
  EXPECT_TRUE(Tm().JoinedEvent());
  EXPECT_EQ(p.joinLabel, "Leave\nEvent");
  EXPECT_FALSE(p.infoShown);
  EXPECT_TRUE(p.upgradesShown);
  EXPECT_FALSE(p.coverShown);
  EXPECT_EQ(p.placeText, "Current Place: 1/100");
  // Place 1 of 100 falls in the first band, "Top 1%". Its row is flagged, enlarged by 5 percent
  // and marked, while the next row stays plain.
  EXPECT_TRUE(p.Entries[0].highlighted);
  EXPECT_FLOAT_EQ(p.Entries[0].Root.Get()->LocalScale().x, 1.05f);
  EXPECT_TRUE(p.Entries[0].Mark.Get()->ActiveSelf());
  EXPECT_FALSE(p.Entries[1].highlighted);

  p.PressJoinLeave();
  EXPECT_TRUE(p.LeaveConfirm.Get()->ActiveSelf());
  p.ConfirmLeave();
  // No Settle comes first: leaving takes effect at once, without waiting for the service.
  EXPECT_FALSE(Tm().JoinedEvent());
  EXPECT_EQ(p.joinLabel, "Join\nEvent");
}

TEST_F(TournamentUi, TheRewardPanelShowsTheBandAndItsClaimEndsTheTournament) {
  Online(60, 30);
  ASSERT_TRUE(Tm().JoinEvent());
  WaveManager::Ins()->IncreaseWave(true);
  Settle();
  // The window had about 29 minutes left, so an hour is past its end. The test never shows the
  // reward panel itself; the event check has to open it.
  Clock().Set(Clock().UtcNow() + std::chrono::hours(1));
  Tm().CheckEventData(true);
  Settle();
  Panel* panel = PanelNamed(UITournamentRewardPanel::kPanelName);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsOpen());
  Find<UITournamentButton>().Refresh();
  EXPECT_EQ(Find<UITournamentButton>().text, "Event\nEnded!");  // not the next window's countdown
  UITournamentRewardPanel& r = Find<UITournamentRewardPanel>();
  EXPECT_EQ(r.rankText, "Final Rank: Top 1%");
  // One increase from wave 1.
  EXPECT_EQ(r.waveText, "Highest Wave: 2");
  EXPECT_EQ(r.Row.bandText, "Top 1%");
  EXPECT_EQ(r.Row.frameSprite, "frame_first");
  EXPECT_EQ(r.Row.Prize1.Get()->text, "500");
  EXPECT_EQ(r.Row.Prize2.Get()->text, "20");
  r.Claim();
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_TRUE(Tm().Record()->ClaimedRewards);
}

// The free reward offer at the screen's edge goes whenever the run is swapped: on joining,
// leaving early, joining again and claiming. A roll left uncollected goes with it, and the
// next offer is 7 to 12 minutes away.
TEST_F(TournamentUi, JoiningAndLeavingCloseTheRewardOffer) {
  Online(60, 30);
  ASSERT_NE(Tutorial::Ins(), nullptr);
  ASSERT_TRUE(Tutorial::Ins()->Skip());  // the offer waits out the tutorial
  ASSERT_FALSE(RunLinks::TutorialActive());
  UIAdPanel* offer = UIAdPanel::Ins();
  ASSERT_NE(offer, nullptr);
  ResourceManager* rm = ResourceManager::Ins();
  // The cases share one game and run in this order: leaving early needs the first join, and the
  // claim needs the second. Moving or removing one breaks those after it.
  struct Case {
    const char* name;
    bool roll;  // rolled but not collected when the swap comes
    std::function<void()> swap;
  } cases[] = {
      {"join", false, [&] { ASSERT_TRUE(Tm().JoinEvent()); }},
      {"leave early", true, [&] { Tm().LeaveEvent(false); }},
      {"join again", true, [&] { ASSERT_TRUE(Tm().JoinEvent()); }},
      {"claim", false,
       [&] {
         // An hour outlasts the 30-minute window, so the joined tournament ends and its rewards
         // can be claimed.
         Clock().Set(Clock().UtcNow() + std::chrono::hours(1));
         Tm().CheckEventData(true);
         Settle();
         ASSERT_TRUE(Tm().RewardScreenOffered());
         Find<UITournamentRewardPanel>().Claim();
         ASSERT_TRUE(Tm().Record()->ClaimedRewards);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown directly instead of waiting minutes for its turn. The second that follows is enough
    // for the slide to finish.
    offer->ShowPanel();
    StepSeconds(1);
    ASSERT_TRUE(offer->IsShowing());
    ASSERT_FLOAT_EQ(offer->Slide.Get()->anchoredPosition.x, 0);  // slid in
    std::vector<RolledLootInfo> rolled;
    std::vector<double> before;
    if (c.roll) {
      offer->WatchAd();
      rolled = offer->Rolled();
      // Amounts are noted before the swap to prove that nothing is paid later. A grant has no
      // resource amount, so a 0 holds its place and keeps before[i] matched to rolled[i].
      for (const RolledLootInfo& r : rolled) before.push_back(r.IsGrant() ? 0 : rm->GetAmount(r.Result.Type));
    }
    c.swap();
    // A failed ASSERT inside swap returns only from that lambda, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    EXPECT_FALSE(offer->IsShowing());
    const double wait = SecondsBetween(Clock().UtcNow(), offer->NextCheck());
    // One second of slack at each end: 419 to 721 seconds are accepted.
    EXPECT_GE(wait, 7 * 60 - 1);
    EXPECT_LE(wait, 12 * 60 + 1);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(offer->Slide.Get()->anchoredPosition.x, UIAdPanel::kHiddenOffset);  // slid out
    for (size_t i = 0; i < rolled.size(); ++i) {
      if (rolled[i].IsGrant()) continue;
      EXPECT_DOUBLE_EQ(rm->GetAmount(rolled[i].Result.Type), before[i]) << rolled[i].Name() << " was paid";
    }
    // The next offer is a fresh one, not the roll that was taken away.
    offer->ShowPanel();
    EXPECT_FALSE(offer->WatchedAd());
    EXPECT_TRUE(offer->Rolled().empty());
    // Closed again so that the next case opens the offer from the same state.
    offer->ClosePanel();
  }
}

// In the game's window the tournament's parts overlap nothing shown with them: the button
// keeps clear of the task bar in the normal run, of the banner and the upgrades button while
// the tournament is played, and in both of the left column's buttons where they stand when
// shown; the banner and the upgrades button, in the task bar's row, keep clear of the gains
// column under it.
TEST_F(TournamentUi, TheTournamentsPartsOverlapNoOtherPartOfTheGameScreen) {
  Online(60, 120);
  Unlock();
  // The size is set before the steps below, so the rectangles are measured for this window.
  Input::screenWidth = 540;
  Input::screenHeight = 960;
  const std::string hud = "Canvas/[Panel] Game HUD/";
  const std::string button = "TournamentButton", banner = "TournamentBannerHolder/TournamentBanner",
                    upgrades = "TournamentUpgradeHolder/TournamentUpgradeButton";
  // The comparisons are strict, so parts that only touch do not overlap: with a at x 0 and width
  // 10 and b at x 10, 10 < 10 is false.
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  // shown: the part must be on screen now (the others come and go).
  using Parts = std::vector<std::pair<std::string, bool>>;
  auto check = [&](const std::string& subject, const Parts& parts) {
    Node* s = GetScene().Find(hud + subject);
    ASSERT_NE(s, nullptr) << subject;
    ASSERT_TRUE(s->ActiveInHierarchy()) << subject << " is not shown";
    const Rect mine = s->GetComponent<Widget>()->ScreenRect();
    for (const auto& [part, shown] : parts) {
      Node* n = GetScene().Find(hud + part);
      ASSERT_NE(n, nullptr) << part;
      // Parts marked false are measured even while hidden, which checks the place they will take
      // when they appear.
      if (shown) {
        ASSERT_TRUE(n->ActiveInHierarchy()) << part << " is not shown";
      }
      const Rect r = n->GetComponent<Widget>()->ScreenRect();
      EXPECT_FALSE(overlap(mine, r)) << part << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                     << "; " << subject << " at " << mine.x << "," << mine.y << " " << mine.width
                                     << "x" << mine.height;
    }
  };
  const Parts column{{"Wave", true},          {"GeneratorButton", true}, {"SpeedUpButton", false},
                     {"FreeGemsButton", false}, {"RetreatButton", false},  {"IdleButton", true}};
  Step(2);
  Parts normal = column;
  normal.push_back({"TaskBar", true});
  check(button, normal);
  ASSERT_TRUE(Tm().JoinEvent());
  Settle();
  // Joining leaves the research panel in front, so the HUD is brought back before its parts are
  // measured.
  PanelManager::Ins()->ShowPanel("[Panel] Game HUD");
  Step(2);
  Parts playing = column;
  playing.push_back({banner, true});
  playing.push_back({upgrades, true});
  check(button, playing);
  check(banner, {{"GainsRight", true}, {upgrades, true}});
  // The banner is left out because overlap is symmetric and the line above already compared the
  // two.
  check(upgrades, {{"GainsRight", true}});
}

TEST_F(TournamentUi, TheUpgradesButtonIsThereOnlyInProcessAndOpensTheResearchOnce) {
  Online(60, 120);
  UITournamentUpgradeButton& u = Find<UITournamentUpgradeButton>();
  EXPECT_FALSE(u.shown);
  // Press returns whether it opened the research, so outside a tournament it does nothing and
  // returns false.
  EXPECT_FALSE(u.Press());
  ASSERT_TRUE(Tm().JoinEvent());  // joining shows the research itself
  Settle();
  EXPECT_TRUE(u.shown);
  EXPECT_TRUE(PanelNamed(UITournamentUpgradeButton::kResearchPanel)->IsOpen());
  EXPECT_FALSE(u.Press());  // already showing
  // Going back to the HUD puts the research away, so the next press has something to open and
  // succeeds.
  PanelManager::Ins()->ShowPanel("[Panel] Game HUD");
  EXPECT_TRUE(u.Press());
  EXPECT_TRUE(PanelNamed(UITournamentUpgradeButton::kResearchPanel)->IsOpen());
}

}  // namespace
}  // namespace ev::test
