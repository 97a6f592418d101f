/*
 * Checks the production screen against working stations built from JSON: a test stocks the ledger,
 * presses buttons by their scene path, steps time and compares the card labels with the queues and
 * amounts. The fixture loads the assets first, then makes the stations, then the screen that shows
 * them, and opens it after one step. The last test does the same for the offline earnings panel,
 * moving the clock instead of stepping through the absence.
 */
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_press.h"
#include "production/processor.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/production/ui_offline_gains_view.h"
#include "ui/production/ui_production_screen.h"
#include "ui/production/ui_production_station.h"
#include "ui/production/ui_queue_button.h"
#include "ui/production/ui_refinery_ingot.h"

namespace ev {
namespace {

// Each station covers one case: SMELT has a queue limit and pays out by itself, HAND has no limit
// and waits to be collected, BENCH is locked behind a level. P_Offline lists ore in two slots, and
// the claimed amount depends on that.
constexpr const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Ore", "Name": "Ore"},
  {"kind": "ResourceType", "name": "RT_Ingot", "Name": "Ingot", "Icon": "icon_ingot"},
  {"kind": "ResourceType", "name": "RT_CraftLevel"},
  {"kind": "SkillType", "name": "SKT_Craft", "RT_Level": "RT_CraftLevel"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold"},
  {"kind": "SkillManagerSettings", "name": "SkillManager", "SKT_Crafting": "SKT_Craft"},
  {"kind": "StatType", "name": "ST_RefinementSpeed"}, {"kind": "StatType", "name": "ST_RefineryQueue"},
  {"kind": "Prefab", "name": "P_Stations", "children": [
    {"name": "SMELT", "components": [{"type": "Refinery", "TypeID": "SMELT", "Name": "Smelter", "Duration": 10,
      "MaxAllowedEntries": 5, "ResourceInput": [{"Type": "RT_Ore", "Amount": 4}],
      "ResourceOutput": [{"Type": "RT_Ingot", "Amount": 1}]}]},
    {"name": "HAND", "components": [{"type": "Refinery", "TypeID": "HAND", "Name": "By hand", "Duration": 2,
      "AutoCollect": false, "ResourceInput": [{"Type": "RT_Ore", "Amount": 1}],
      "ResourceOutput": [{"Type": "RT_Ingot", "Amount": 1}]}]},
    {"name": "BENCH", "components": [{"type": "CraftingProcessor", "TypeID": "BENCH", "Name": "Bench",
      "RequiredLevel": 3, "ResourceInput": [{"Type": "RT_Ingot", "Amount": 1}],
      "ResourceOutput": [{"Type": "RT_Gold", "Amount": 5}]}]}]},
  {"kind": "Prefab", "name": "P_Offline", "components": [{"type": "UIOfflineGains",
    "DefaultResources": [{"Type": "RT_Gold"}, {"Type": "RT_Ore"}, {"Type": "RT_Ingot"}, {"Type": "RT_Ore"}],
    "OfflineGainValues": [{"Type": "RT_Ore", "Value1": 1, "Value2": 1}, {"Type": "RT_Ingot", "Value1": 1, "Value2": 1}]}]}
])";

class ProductionScreenTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kAssets);
    MakeBoth();
    keeper = CreateNode("TimeKeeper")->AddComponent<TimeKeeper>();
    GetScene().Instantiate(*Assets().Get<Prefab>("P_Stations"));
    canvas = Canvas::Create(GetScene(), "Canvas");
    pm = canvas->GetNode().AddComponent<PanelManager>();
    screen = UIProductionScreen::Create(GetScene(), &canvas->GetNode());
    // The first step lets the panel manager start and pick up the screen's panel; ShowPanel looks
    // it up by name, so it has to be known by then.
    Step();
    pm->ShowPanel(UIProductionScreen::kPanelName);
    Step();
  }
  UIProductionStation& Card(const std::string& id) {
    for (auto& c : screen->Cards)
      if (c->Station->TypeID == id) return *c.Get();
    throw std::runtime_error("no card " + id);
  }
  // Goes through the scene by path, so it relies on card nodes being named by the station's TypeID
  // and buttons by the name passed in; SMELT and QueueButton end in
  // List/Content/SMELT/QueueButton.
  WidgetPress::Results Press(const std::string& id, const char* button) {
    return WidgetPress::Press(GetScene(), "Canvas/" + std::string(UIProductionScreen::kPanelName) + "/List/Content/" +
                                              id + "/" + button);
  }
  double Amount(const std::string& n) { return ledger->GetAmount(R(n)); }
  ResourceType* R(const std::string& n) { return Assets().Get<ResourceType>(n); }

  TimeKeeper* keeper = nullptr;
  Canvas* canvas = nullptr;
  PanelManager* pm = nullptr;
  UIProductionScreen* screen = nullptr;
};

TEST_F(ProductionScreenTest, ACardPerStationWithWhatItTakesMakesAndHowFullItsQueueIs) {
  ASSERT_EQ(screen->Cards.size(), 3u);
  // A run costs 4 ore, so 13 ore pays for 3. One craft leaves 9, enough for 2 more; Max queues
  // both and leaves 1, which is too little for another, so the button goes dead although the queue
  // still has room at 3 of 5.
  ledger->SetResource(R("RT_Ore"), 13);
  Step();
  UIProductionStation& smelt = Card("SMELT");
  EXPECT_EQ(smelt.QueueLabel->text, "0/5");
  EXPECT_EQ(Card("HAND").QueueLabel->text, "0/~");
  EXPECT_EQ(smelt.TimeLabel->text, "One run: 00m 10s");
  EXPECT_EQ(smelt.MaxButton->CaptionText, "Max x3");
  EXPECT_EQ(smelt.QueueButton->CaptionText, "Craft");

  EXPECT_EQ(Press("SMELT", "QueueButton"), WidgetPress::Results::CLICKED);
  Step();
  EXPECT_EQ(smelt.QueueLabel->text, "1/5");
  EXPECT_EQ(Amount("RT_Ore"), 9);
  EXPECT_EQ(smelt.MaxButton->CaptionText, "Max x2");
  EXPECT_EQ(Press("SMELT", "MaxButton"), WidgetPress::Results::CLICKED);
  Step();
  EXPECT_EQ(smelt.QueueLabel->text, "3/5");
  EXPECT_EQ(Amount("RT_Ore"), 1);
  EXPECT_EQ(smelt.QueueButton->CaptionColor, UIQueueButton::kNotReady);
  EXPECT_FALSE(smelt.QueueButton->Pressable);
}

TEST_F(ProductionScreenTest, TheTimeBarFillsAndAPaidRunSendsTheIngotFlying) {
  ledger->SetResource(R("RT_Ore"), 4);
  Step();
  ASSERT_EQ(Press("SMELT", "QueueButton"), WidgetPress::Results::CLICKED);
  // 4.1 s of a 10 s run is 0.41, inside the tolerance around 0.4. The 5.9 s left read as 06s, so
  // the label does not cut fractions off.
  StepSeconds(4.1);
  UIProductionStation& smelt = Card("SMELT");
  EXPECT_NEAR(smelt.TimeBar->fillAmount, 0.4, 0.02);
  EXPECT_EQ(smelt.TimeLabel->text, "00m 06s");
  // Brings the total to 10.2 s, just past the end of the run; the ingot is paid while its flight
  // is still going on.
  StepSeconds(6.1);
  EXPECT_EQ(Amount("RT_Ingot"), 1);
  EXPECT_NE(smelt.Ingot->State(), "IngotIdle");
  StepSeconds(3);
  EXPECT_EQ(smelt.Ingot->State(), "IngotIdle");
}

TEST_F(ProductionScreenTest, AManualStationsButtonWaitsForTheRunThenCollects) {
  ledger->SetResource(R("RT_Ore"), 5);
  Step();
  ASSERT_EQ(Press("HAND", "QueueButton"), WidgetPress::Results::CLICKED);
  Step();
  UIProductionStation& hand = Card("HAND");
  EXPECT_EQ(hand.QueueButton->CaptionText, "Not Ready");
  EXPECT_EQ(Press("HAND", "QueueButton"), WidgetPress::Results::NOT_INTERACTABLE);
  StepSeconds(2.5);
  EXPECT_EQ(hand.QueueButton->CaptionText, "Collect");
  EXPECT_EQ(hand.QueueButton->CaptionColor, UIQueueButton::kReady);
  EXPECT_EQ(Press("HAND", "QueueButton"), WidgetPress::Results::CLICKED);
  Step();
  EXPECT_EQ(Amount("RT_Ingot"), 1);
  EXPECT_EQ(hand.QueueButton->CaptionText, "Craft");
}

TEST_F(ProductionScreenTest, HoldingTheButtonQueuesAgainAndAgainFasterAndFaster) {
  ledger->SetResource(R("RT_Ore"), 100);
  Button* b = Card("HAND").QueueButton->ButtonRef.Get();
  // Pressed state and pointer event are set by hand, because a click ends at once and the repeat
  // needs a button that stays down.
  b->SetPressed(true);
  b->onPointerDown.Raise();
  Step(15);  // 0.25 s: only the first step
  EXPECT_EQ(Processor::Find("SMELT")->QueueLength(), 0);
  EXPECT_EQ(Processor::Find("HAND")->QueueLength(), 1);
  Step(45);  // 1 s in: one step per ~0.1 s after the first pause
  const int afterOne = Processor::Find("HAND")->QueueLength();
  // The queue length can stand for the number of repeats: the whole test lasts 1.5 s, less than
  // one 2 s run, so nothing leaves the queue meanwhile.
  EXPECT_GE(afterOne, 6);
  b->SetPressed(false);
  Step(30);
  EXPECT_EQ(Processor::Find("HAND")->QueueLength(), afterOne);
}

TEST_F(ProductionScreenTest, ALockedStationShowsWhatOpensIt) {
  UIProductionStation& bench = Card("BENCH");
  EXPECT_TRUE(bench.LockOverlay->ActiveSelf());
  EXPECT_EQ(bench.Requirements->text, "Requirements:\n\n<color=white>Crafting level 3</color>\n");
  // Stored levels count from zero and shown ones from one, so storing 2 meets the required level
  // 3.
  ledger->SetResource(R("RT_CraftLevel"), 2);
  Step();
  EXPECT_FALSE(bench.LockOverlay->ActiveSelf());
}

TEST_F(ProductionScreenTest, OfflinePanelOpensWithTheEarningsAndClosesWhenClaimed) {
  auto* gains = GetScene().Instantiate(*Assets().Get<Prefab>("P_Offline"))->GetComponent<UIOfflineGains>();
  UIOfflineGainsView* view = UIOfflineGainsView::Create(GetScene(), &canvas->GetNode());
  Step();
  gains->CheckTimer();  // stores the first moment
  Clock().Advance(600);
  // The second check finds 600 s passed since the stored moment, which gives the 10 minutes of
  // earnings.
  gains->CheckTimer();
  Step();
  ASSERT_TRUE(view->MyPanel->IsOpen());
  EXPECT_EQ(view->Timer->text, "Away for 10m 00s");
  EXPECT_TRUE(view->DoubleButton->GetNode().ActiveSelf());
  EXPECT_FALSE(view->ClaimButton->GetNode().ActiveSelf());
  const std::string panel = "Canvas/" + std::string(UIOfflineGainsView::kPanelName) + "/Box/";
  EXPECT_EQ(WidgetPress::Press(GetScene(), panel + "DoubleButton"), WidgetPress::Results::CLICKED);
  Step();
  EXPECT_EQ(view->Caption->text, "Doubled Earnings...");
  // The claim button was hidden until the earnings were doubled, so this press also shows that it
  // has appeared.
  EXPECT_EQ(WidgetPress::Press(GetScene(), panel + "ClaimButton"), WidgetPress::Results::CLICKED);
  Step();
  EXPECT_FALSE(view->MyPanel->IsOpen());
  EXPECT_EQ(Amount("RT_Ore"), 2 * 10 * 2);  // two ore slots at 1 a minute, doubled
  EXPECT_EQ(Amount("RT_Ingot"), 2 * 10);
}

}  // namespace
}  // namespace ev
