/*
 * Drives the live event manager through whole runs on small fixture assets: cooldown, start,
 * scoring from gold gains, end and claim. A test moves the simulated wall clock and then steps
 * frames, since the manager notices elapsed time in its own periodic check. Results are read from
 * the manager, from the text the panel builds, from ledger amounts and from stored preferences.
 * Places are indices, with 0 for first place and the event's Ranks following from 1, so a larger
 * number is a worse place. Win counts kept in preferences and the ledger decide how far
 * requirements scale and which first prize is offered.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/preference_store.h"
#include "liveops/event_manager.h"
#include "liveops/ui_event_panel.h"
#include "liveops_fixture.h"
#include "production/ui_offline_gains.h"

namespace ev::test {
namespace {

using Status = EventManager::EventStatusTypes;

// One event of 1000 s after a 60 s cooldown: first place at 1000 points (PERC 1.5), then
// 500, 100 and 0. Two one-time first prizes, then three repeatable ones.
constexpr const char* kEventAssets = R"([
  {"kind": "SkillObject", "name": "SUIT_A", "ID": "SUIT_A", "MaxLevel": 3},
  {"kind": "EventData", "name": "EV_A", "id": "ev_a", "Name": "Rush", "DurationInSeconds": 1000, "MaxWins": -1,
   "FirstPrizePoolID": "pool", "ScaleFactorScore": 1.5, "ScaleFactorGems": 2, "ScaleTypeTokens": "FLAT",
   "ScaleFactorTokens": 5,
   "Ranks": [{"PointRequirement": 500, "GemReward": 20, "TokenReward": 8},
             {"PointRequirement": 100, "GemReward": 10, "TokenReward": 4},
             {"PointRequirement": 0, "GemReward": 1, "TokenReward": 1}]},
  {"kind": "EventData", "name": "EV_B", "id": "ev_b", "Name": "Second", "DurationInSeconds": 500},
  {"kind": "Prefab", "name": "P_Events", "components": [{"type": "EventManager",
    "AvailableEvents": ["EV_A", "EV_B"], "EventCooldownInSeconds": 60, "GemCostForIncomeDoubler": 30,
    "RT_EventToken": "RT_Tokens", "RT_EventParticipations": "RT_Joined", "RT_EventWins": "RT_Won",
    "FirstPrizePool": [{"PrizePoolID": "pool",
      "OneTimeRewards": [{"PointRequirement": 1000, "GemReward": 100, "TokenReward": 50, "Suit": {"Skills": ["SUIT_A"]}},
                         {"PointRequirement": 1000, "GemReward": 110, "TokenReward": 55}],
      "RepeatableRewards": [{"PointRequirement": 1000, "GemReward": 1}, {"PointRequirement": 1000, "GemReward": 2},
                            {"PointRequirement": 1000, "GemReward": 3}]}]}]},
  {"kind": "Prefab", "name": "P_Panel", "components": [{"type": "UIEventPanel"}]}
])";

class EventTest : public LiveOpsFixture {
 protected:
  // The base fixture goes first: it adds RT_Tokens, RT_Joined and RT_Won, which P_Events names.
  void SetUp() override {
    LiveOpsFixture::SetUp();
    AddAssets(kEventAssets);
  }
  // Builds the scene in dependency order: ledger and research, then the panel, then the manager,
  // so that a manager that finds a finished run can show its result at once. The single step lets
  // the manager start before a test looks at it. After EndSession it can be called again to act as
  // the next launch.
  EventManager& Start() {
    Ledger();
    Research();
    Make<UIEventPanel>("P_Panel");
    EventManager& em = Make<EventManager>("P_Events");
    Step();
    return em;
  }
  // Gains in one batch, as wave rewards are paid.
  void Gain(double gold) { Ledger().AddResources({ResourceData(RT("RT_Gold"), gold)}, true, false, false); }
  // Moving the clock does not change an event's status by itself; the frames after it let the
  // timer see the new time.
  void AdvanceClock(double seconds) {
    Clock().Advance(seconds);
    Step(70);  // the run timer checks once per real second
  }
};

// Scaling is linear in the wins, not compounded. PERC gives base * (1 + wins * (factor - 1)), so
// 1000 at 1.5 with 2 wins is 2000, not 2250. FLAT adds factor * wins: 1000 + 200 * 2 = 1400.
TEST(EventScaling, PercAndFlatWithTheWinCap) {
  struct Case {
    int32_t base;
    float factor;
    EventData::ScaleTypes type;
    int32_t wins;
    int32_t expected;
  };
  // Zero wins leave the base as it is, and a PERC factor of 0 with one win takes it down to 0. The
  // two halves pin rounding to even, though both of them happen to go up.
  const Case cases[] = {
      {1000, 1.5f, EventData::ScaleTypes::PERC, 2, 2000},
      {1000, 200, EventData::ScaleTypes::FLAT, 2, 1400},
      {1000, 1.5f, EventData::ScaleTypes::PERC, 0, 1000},
      {5, 1.25f, EventData::ScaleTypes::PERC, 2, 8},   // 7.5 rounds to the even 8
      {9, 1.25f, EventData::ScaleTypes::PERC, 2, 14},  // 13.5 rounds to the even 14
      {10, 0, EventData::ScaleTypes::PERC, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EventData::Scale(c.base, c.factor, c.type, c.wins), c.expected) << c.base << " " << c.wins;
}

// The cap limits the wins that count, not the wins stored: 5 wins ask for 1000 * 3.5 = 3500
// points, and with MaxWins 3 the factor stops at 1 + 3 * 0.5 = 2.5.
TEST_F(EventTest, WinCapLimitsTheScaling) {
  EventManager& em = Start();
  Prefs().SetInt("eventTotalWins_ev_a", 5);
  // A fresh state reads the stored win count.
  em.TriggerNextEvent();
  // Two events are available, so the first call moves to ev_b and the second comes back to ev_a
  // with new state.
  em.TriggerNextEvent();
  ASSERT_EQ(em.GetActiveEventMeta()->TotalWins, 5);
  EXPECT_EQ(em.GetPointsRequired(1000), 1000 * (1 + 5 * 0.5));
  // The manager hands out the loaded asset itself, so the change takes effect at once and is put
  // back to -1, no cap, at the end.
  const_cast<EventData*>(em.GetActiveEvent())->MaxWins = 3;
  EXPECT_EQ(em.CountedWins(), 3);
  EXPECT_EQ(em.GetPointsRequired(1000), 2500);
  const_cast<EventData*>(em.GetActiveEvent())->MaxWins = -1;
}

// The event's own wins pick the one-time prize: none gives the first (100 gems), one gives the
// second (110). Once both are used up, the repeatable prizes take over.
TEST_F(EventTest, FirstPrizeMovesFromOneTimePrizesToTheRepeatableCycle) {
  EventManager& em = Start();
  auto gems = [&] { return em.GetFirstPlazePrice()->GemReward; };
  EXPECT_EQ(gems(), 100);
  EXPECT_FALSE(em.IsRepeatableReward());
  Prefs().SetInt("eventTotalWins_ev_a", 1);
  em.TriggerNextEvent();
  em.TriggerNextEvent();
  EXPECT_EQ(gems(), 110);
  // The fourth win (three before it, one of them in another event): repeatable prize number
  // (W - 2) mod 3 by the win count over all events.
  Prefs().SetInt("eventTotalWins_ev_a", 3);
  // With 4 wins overall, (4 - 2) mod 3 = 2 picks the third repeatable prize, worth 3 gems.
  Ledger().SetResource(RT("RT_Won"), 4);
  em.TriggerNextEvent();
  em.TriggerNextEvent();
  EXPECT_TRUE(em.IsRepeatableReward());
  EXPECT_EQ(gems(), 3);
  // No new event is triggered here: the ledger total is read on the call, and (5 - 2) mod 3 = 0
  // starts the cycle over at the first prize.
  Ledger().SetResource(RT("RT_Won"), 5);
  EXPECT_EQ(gems(), 1);
}

// The event button shows the cooldown, then the time left of the run, in whole seconds
// rounded up, asked again every frame as the button does.
TEST_F(EventTest, TheButtonCountsDownTheCooldownAndThenTheRun) {
  EventManager& em = Start();
  struct Case {
    double advance;  // wall seconds, then one frame
    const char* text;
  };
  // The advances add up from case to case. Each text is built twice in one frame to show that
  // asking does not change the answer.
  auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      Clock().Advance(c.advance);
      Step();
      SCOPED_TRACE(std::to_string(em.Countdown()) + " s of cooldown, " + std::to_string(em.TimeRemaining()) + " s left");
      EXPECT_EQ(UIEventPanel::BuildButton().text, c.text);
      EXPECT_EQ(UIEventPanel::BuildButton().text, c.text);
    }
  };
  // After 0.5 s about 59.5 s are left and show as 60; the step of 0.2 s stays within the same
  // second, so the text must not move. The empty text means the cooldown is over and the event can
  // be joined.
  check({{0.5, "Starts in\n00:01:00"},
         {1, "Starts in\n00:00:59"},
         {0.2, "Starts in\n00:00:59"},
         {57, "Starts in\n00:00:02"},
         {1, "Starts in\n00:00:01"},
         {1, ""}});
  EXPECT_TRUE(UIEventPanel::BuildButton().exclamation);
  em.JoinEvent();
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
  // The run's 1000 s are 16:40. After 901.5 s about 98.5 s are left, which round up to 99 s, or
  // 01:39.
  check({{0.5, "Time Left\n00:16:40"}, {1, "Time Left\n00:16:39"}, {900, "Time Left\n00:01:39"}});
}

TEST_F(EventTest, ARunWaitsScoresEndsAndPaysOnce) {
  EventManager& em = Start();
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::WAITING);
  EXPECT_GT(em.Countdown(), 59);
  // Joining during the cooldown is ignored, not queued: a second JoinEvent is needed after it.
  em.JoinEvent();  // still cooling down
  EXPECT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::WAITING);
  Gain(300);  // nothing scores before the start
  AdvanceClock(61);
  EXPECT_TRUE(UIEventPanel::BuildButton().exclamation);
  em.JoinEvent();
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
  Gain(120.9);
  Gain(80);
  // The fraction is dropped: 120.9 and 80 score 200. That passes the 100 point rank but not the
  // 500 one, hence index 2, shown to the player as 3rd.
  EXPECT_EQ(em.GetCurrentScore(), 200);
  EXPECT_EQ(em.GetCurrentPlace(), 2);
  const UIEventPanel::PanelState p = UIEventPanel::BuildPanel();
  EXPECT_EQ(p.title, "Rush I");
  EXPECT_EQ(p.scoreLine, "Score: 200");
  // First prize plus the three authored ranks.
  ASSERT_EQ(p.prizes.size(), 4u);
  EXPECT_EQ(p.prizes[2].placeText, "3rd Place\n<size=-20>Current Rank</size>");
  EXPECT_TRUE(p.prizes[2].current);
  AdvanceClock(1000);
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::COMPLETED);
  EXPECT_TRUE(UIEventPanel::Ins()->Result().shown);
  EXPECT_EQ(UIEventPanel::Ins()->Result().placedText, "You placed 3rd");
  EXPECT_EQ(em.FinalRank(), 2);
  ASSERT_TRUE(em.ClaimReward());
  // With no wins yet the rank's rewards are paid unscaled. Taking part is counted in RT_Joined,
  // while RT_Won stays 0 because this was not first place.
  EXPECT_EQ(Amount("RT_Gems"), 10);
  EXPECT_EQ(Amount("RT_Tokens"), 4);
  EXPECT_EQ(Amount("RT_Joined"), 1);
  EXPECT_EQ(Amount("RT_Won"), 0);
  EXPECT_FALSE(UIEventPanel::Ins()->Result().shown);
  // The next event waits its cooldown; a second claim pays nothing.
  EXPECT_EQ(em.GetActiveEventMeta()->ID, "ev_b");
  EXPECT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::WAITING);
  LogCapture log;
  EXPECT_FALSE(em.ClaimReward());
  EXPECT_TRUE(log.Contains("Event isn't completed yet, can't claim reward!"));
  EXPECT_EQ(Amount("RT_Gems"), 10);
}

TEST_F(EventTest, ScoreBelowEveryThresholdStillEarnsTheLastRank) {
  AddAssets(R"({"kind": "EventData", "name": "EV_HIGH", "id": "high", "DurationInSeconds": 10,
    "Ranks": [{"PointRequirement": 500, "GemReward": 5}, {"PointRequirement": 100, "GemReward": 2}]})");
  EventManager& em = Start();
  // With one event in the list, triggering the next one has to pick it.
  em.AvailableEvents = {Assets().Get<EventData>("EV_HIGH")};
  em.TriggerNextEvent();
  AdvanceClock(61);
  em.JoinEvent();
  Gain(40);
  // First place is 0 and the two ranks are 1 and 2, so 3 stands for no place reached. The claim
  // still pays the last rank's 2 gems.
  EXPECT_EQ(em.GetCurrentPlace(), 3);  // below every place
  AdvanceClock(20);
  ASSERT_TRUE(em.ClaimReward());
  EXPECT_EQ(Amount("RT_Gems"), 2);
}

TEST_F(EventTest, FirstPlaceEndsEarlyAndCountsAWin) {
  EventManager& em = Start();
  AdvanceClock(61);
  em.JoinEvent();
  // One point short of the 1000 needed, to pin the threshold as inclusive.
  Gain(999);
  EXPECT_NE(em.GetCurrentPlace(), 0);
  EXPECT_NE(UIEventPanel::BuildPanel().startLabel, "End Event");
  Gain(1);
  EXPECT_EQ(em.GetCurrentPlace(), 0);
  EXPECT_EQ(UIEventPanel::BuildPanel().startLabel, "End Event");
  em.JoinEvent();  // "End Event": the end moves to now, the next check completes the run
  EXPECT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
  // Ending early does not complete the run inside JoinEvent; the status changes at the timer's
  // next check, so frames must pass before the claim.
  Step(70);
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::COMPLETED);
  EXPECT_EQ(em.FinalRank(), 0);
  ASSERT_TRUE(em.ClaimReward());
  EXPECT_EQ(Amount("RT_Gems"), 100);
  // A win is counted twice over: in the ledger for all events and in a preference for this one.
  // The first prize also carries a suit, which raises SUIT_A to level 1.
  EXPECT_EQ(Amount("RT_Won"), 1);
  EXPECT_EQ(Prefs().GetInt("eventTotalWins_ev_a", 0), 1);
  EXPECT_EQ(Research().FindSkill("SUIT_A")->Level, 1);
}

TEST_F(EventTest, IncomeDoublerCostsGemsOnceAndDoublesThePoints) {
  EventManager& em = Start();
  Ledger().AddResource(RT("RT_Gems"), 50);
  EXPECT_FALSE(UIEventPanel::BuildPanel().doubleIncomeInteractable);  // only while running
  AdvanceClock(61);
  em.JoinEvent();
  EXPECT_TRUE(UIEventPanel::BuildPanel().doubleIncomeInteractable);
  ASSERT_TRUE(em.DoubleIncome());
  // The second call must fail without charging again: 50 - 30 leaves 20 gems.
  EXPECT_FALSE(em.DoubleIncome());
  EXPECT_EQ(Amount("RT_Gems"), 20);
  Gain(10);
  EXPECT_EQ(em.GetCurrentScore(), 20);
}

// Earnings while away are shown on the way back; a run already standing at first place ends
// then, one below it runs on.
TEST_F(EventTest, EarningsShownOnReturnEndARunOnlyAtFirstPlace) {
  AddAssets(R"([{"kind": "Prefab", "name": "P_Offline", "components": [{"type": "UIOfflineGains",
    "DefaultResources": [{"Type": "RT_Gold", "Amount": 0}, {"Type": "RT_Gold", "Amount": 0},
                         {"Type": "RT_Gold", "Amount": 0}, {"Type": "RT_Gold", "Amount": 0}]}]}])");
  EventManager& em = Start();
  UIOfflineGains& gains = Make<UIOfflineGains>("P_Offline");
  AdvanceClock(61);
  em.JoinEvent();
  Gain(999);
  // Acts out leaving and returning: the clock moves while the game is paused, so no frames run in
  // between.
  auto awayFor = [&](double seconds) {
    GetScene().SendApplicationPause(true);
    Clock().Advance(seconds);
    GetScene().SendApplicationPause(false);
    Step(20);  // the earnings check runs 0.1 s after the return
  };
  awayFor(120);
  ASSERT_TRUE(gains.IsOpen);
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
  EXPECT_NEAR(em.TimeRemaining(), 1000 - 120, 2);

  Gain(1);  // first place
  ASSERT_EQ(em.GetCurrentPlace(), 0);
  awayFor(120);
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
  // The end has moved but the status is still ACTIVE, because the timer has not checked yet; the
  // 70 frames below let it complete the run.
  EXPECT_LE(em.TimeRemaining(), 0) << "the end moved to the return";
  Step(70);
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::COMPLETED);
  EXPECT_EQ(em.FinalRank(), 0);
}

// The braces end each manager reference before EndSession destroys its scene. The clock and the
// saved data carry over between sessions.
TEST_F(EventTest, RestartInTheMiddleResumesAndAfterTheEndShowsTheResultAtOnce) {
  {
    EventManager& em = Start();
    AdvanceClock(61);
    em.JoinEvent();
    Gain(150);
  }
  EndSession();
  {
    EventManager& em = Start();
    ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
    EXPECT_EQ(em.GetCurrentScore(), 150);
    EXPECT_NEAR(em.TimeRemaining(), 1000 - 70.0 / 60, 2);
    // 150 + 400 = 550 points pass the 500 rank, which is why the result below is place 1 with 20
    // gems.
    Gain(400);
  }
  EndSession();
  Clock().Advance(5000);  // closed past the end
  {
    EventManager& em = Start();
    ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::COMPLETED);
    EXPECT_TRUE(UIEventPanel::Ins()->Result().shown);
    EXPECT_EQ(em.FinalRank(), 1);
    ASSERT_TRUE(em.ClaimReward());
    EXPECT_EQ(Amount("RT_Gems"), 20);
  }
  EndSession();
  {
    // The claim itself was saved too: the next launch is on ev_b and cannot be paid for ev_a
    // again.
    EventManager& em = Start();
    EXPECT_EQ(em.GetActiveEventMeta()->ID, "ev_b");
    EXPECT_FALSE(em.ClaimReward());
    EXPECT_EQ(Amount("RT_Gems"), 20);
  }
}

TEST_F(EventTest, BadStoredStateAndContentFallBackSafely) {
  LogCapture log;
  AddAssets(R"([
    {"kind": "EventData", "name": "EV_BAD", "id": "bad", "DurationInSeconds": -5},
    {"kind": "Prefab", "name": "P_Bare", "components": [{"type": "EventManager", "AvailableEvents": ["EV_BAD"],
      "RT_EventParticipations": "RT_Joined"}]}
  ])");
  EXPECT_TRUE(log.Contains("ends before it starts"));
  // Stored state goes through EncryptDecrypt, the form the manager reads it in. The date cannot be
  // parsed, index 7 is past the single event, and the run belongs to another ID, so its status and
  // its 999 points must be dropped.
  Prefs().SetString("save_eventdata",
                    Helper::EncryptDecrypt(R"({"CountdownTime": "yesterday", "EventIndex": 7,
                      "CurrentEventMetaData": {"ID": "other", "Status": 2, "CurrentValue": 999, "EndDateStr": "x"}})"));
  Ledger();
  EventManager& em = Make<EventManager>("P_Bare");
  Step();
  EXPECT_TRUE(log.Contains("belongs to \"other\""));
  ASSERT_NE(em.GetActiveEventMeta(), nullptr);
  EXPECT_EQ(em.GetActiveEventMeta()->ID, "bad");
  EXPECT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::WAITING);
  EXPECT_EQ(em.GetCurrentScore(), 0);
  // No prize table and no places: a finished run pays nothing, and nothing breaks.
  AdvanceClock(2);
  em.JoinEvent();
  // Without ranks, index 1 is already below every place.
  EXPECT_EQ(em.GetCurrentPlace(), 1);
  AdvanceClock(259300);
  ASSERT_EQ(em.GetActiveEventMeta()->GetStatus(), Status::COMPLETED);
  EXPECT_TRUE(em.ClaimReward());
  EXPECT_EQ(Amount("RT_Gems"), 0);
  EXPECT_EQ(Amount("RT_Joined"), 1);
}

}  // namespace
}  // namespace ev::test
