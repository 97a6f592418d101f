// The mining event screen's upgrades page on the real content, in the whole game scene: the
// tab of each page leads to the other, and the event's research is bought with event tokens,
// some of it only after a first event.
#include <gtest/gtest.h>

#include "economy/resource_manager.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_press.h"
#include "liveops/event_manager.h"
#include "liveops/ui_event_panel.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "support/scene_fixture.h"
#include "ui/liveops/ui_event_panel_view.h"
#include "ui/panel_manager.h"
#include "ui/research/ui_research_button.h"
#include "ui/research/ui_research_panel.h"

namespace ev::test {
namespace {

using Press = WidgetPress::Results;
using Status = EventManager::EventStatusTypes;

// Finds the manager and the two pages once, so the tests work on the real panels rather than on
// stand-alone copies. A failed ASSERT in SetUp makes gtest skip the test body, which is why the
// tests use the three pointers without checking them again.
class EventScreenTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();
    BuildGameScene();
    Step(3);
    pm = PanelManager::Ins();
    ASSERT_NE(pm, nullptr);
    eventPanel = pm->FindPanel(EventManager::kPanelName);
    upgradesPanel = pm->FindPanel(UIEventPanel::kUpgradesPanelName);
    ASSERT_NE(eventPanel, nullptr);
    ASSERT_NE(upgradesPanel, nullptr);
  }
  // Presses by scene path instead of by pointer position. The result tells a press that went
  // through from one on a widget that is there but not interactable, and the purchase test relies
  // on that difference.
  Press Tap(const std::string& panel, const std::string& path) {
    return WidgetPress::Press(GetScene(), "Canvas/" + panel + "/" + path);
  }
  // Gives the same "(missing)" for a node that is not found and for one without a Text below it.
  // The last test uses that word as the expected label of a part that should be hidden, so no real
  // label may read the same.
  std::string Label(const std::string& panel, const std::string& path) {
    Node* n = GetScene().Find("Canvas/" + panel + "/" + path);
    Text* t = n ? n->GetComponentInChildren<Text>() : nullptr;
    return t ? t->text : "(missing)";
  }
  ResourceType* RT(const std::string& name) { return Assets().Get<ResourceType>(name); }
  PanelManager* pm = nullptr;
  Panel* eventPanel = nullptr;
  Panel* upgradesPanel = nullptr;
};

TEST_F(EventScreenTest, EachPagesTabNamesTheOtherAndLeadsThere) {
  pm->ShowPanel(eventPanel);
  Step(30);
  const std::string event = EventManager::kPanelName, upgrades = UIEventPanel::kUpgradesPanelName;
  EXPECT_EQ(Label(event, "Tabs/UpgradesTab"), "Upgrades");
  ASSERT_EQ(Tap(event, "Tabs/UpgradesTab"), Press::CLICKED);
  // An animated switch keeps the outgoing panel open until the slide ends, 20 frames at 1/60 s a
  // frame. Thirty frames leave room for one before the test asks which page is open.
  Step(30);
  EXPECT_TRUE(upgradesPanel->IsOpen());
  EXPECT_FALSE(eventPanel->IsOpen());
  EXPECT_EQ(Label(upgrades, "Tabs/EventTab"), "Event");
  ASSERT_EQ(Tap(upgrades, "Tabs/EventTab"), Press::CLICKED);
  Step(30);
  EXPECT_TRUE(eventPanel->IsOpen());
  EXPECT_FALSE(upgradesPanel->IsOpen());
}

TEST_F(EventScreenTest, UpgradesCostEventTokensAndSomeWaitForAFirstEvent) {
  UIEventPanel::ShowUpgradesScreen();
  Step(30);
  ASSERT_TRUE(upgradesPanel->IsOpen());
  auto* page = upgradesPanel->GetComponent<UIResearchPanel>();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->buttons.empty());
  ResourceType* tokens = RT("RT_EventToken");
  ASSERT_NE(tokens, nullptr);
  const SkillObject *open = nullptr, *afterEvent = nullptr;
  // Checks the price of each button's node and, on the way, keeps the first node that is open from
  // the start and the first that waits for an event. The content must hold at least one of each,
  // or the two ASSERTs after the loop stop the test.
  for (UIResearchButton* b : page->buttons) {
    const SkillObject* node = b->mySkill;
    // This has to be fatal, because ResourceCost[0] of the chosen nodes is read further down.
    ASSERT_FALSE(node->ResourceCost.empty()) << node->ID;
    for (const ResourceData& c : node->ResourceCost) EXPECT_EQ(c.Type, tokens) << node->ID << " is priced in event tokens";
    if (!open && node->VisibilityType == SkillObject::VisibilityTypes::ALWAYS) open = node;
    if (!afterEvent && node->VisibilityType == SkillObject::VisibilityTypes::MET_EVENT_PARTICIPATION) afterEvent = node;
  }
  ASSERT_NE(open, nullptr);
  ASSERT_NE(afterEvent, nullptr);
  const std::string list = "List/Content/";
  const std::string upgrades = UIEventPanel::kUpgradesPanelName;

  ResourceManager* rm = ResourceManager::Ins();
  EXPECT_EQ(Tap(upgrades, list + open->ID), Press::NOT_INTERACTABLE) << "no tokens yet";
  const double price = open->ResourceCost[0].Amount;
  // Adds exactly the sum of both prices. With prices of 10 and 25, for example, 35 go in, 25 are
  // left after the first purchase and 0 after the second, so each amount check also shows that
  // nothing else was charged.
  rm->AddResource(tokens, price + afterEvent->ResourceCost[0].Amount, true, false, false);
  ASSERT_EQ(Tap(upgrades, list + open->ID), Press::CLICKED);
  EXPECT_EQ(SkillManager::Ins()->FindSkill(open->ID)->Level, 1);
  EXPECT_DOUBLE_EQ(rm->GetAmount(tokens), afterEvent->ResourceCost[0].Amount);

  // The tokens held are exactly this node's price at this point, so a refusal can only come from
  // the missing participation.
  EXPECT_EQ(Tap(upgrades, list + afterEvent->ID), Press::NOT_INTERACTABLE) << "tokens held, but no event joined";
  rm->AddResource(RT("RT_EventParticipations"), 1, true, false, false);
  pm->ShowPanel(upgradesPanel);  // the page re-checks its locks when shown
  Step(2);
  ASSERT_EQ(Tap(upgrades, list + afterEvent->ID), Press::CLICKED);
  EXPECT_EQ(SkillManager::Ins()->FindSkill(afterEvent->ID)->Level, 1);
  EXPECT_DOUBLE_EQ(rm->GetAmount(tokens), 0);
}

// The screen draws nothing while closed: what changed meanwhile (an event joined, time gone
// by) shows the moment it opens, and it keeps following the event while open.
TEST_F(EventScreenTest, AScreenClosedWhileTheEventMovesOnShowsItAsItStandsWhenOpened) {
  EventManager* em = EventManager::Ins();
  ASSERT_NE(em, nullptr);
  ASSERT_NE(em->GetActiveEventMeta(), nullptr);
  const std::string panel = EventManager::kPanelName;
  // Compares the widgets with a freshly built PanelState, so it tests that the screen is up to
  // date, not that the state itself is right. An ASSERT that fails in here leaves only the lambda,
  // and the test goes on with its next step.
  auto expectShown = [&](const char* when) {
    SCOPED_TRACE(when);
    const UIEventPanel::PanelState p = UIEventPanel::BuildPanel();
    ASSERT_TRUE(p.hasEvent);
    EXPECT_EQ(Label(panel, "Content/Title"), p.title);
    EXPECT_EQ(Label(panel, "Content/Score"), p.scoreLine);
    EXPECT_EQ(Label(panel, "Content/Countdown"), p.countdownShown ? p.countdownText : "(missing)");
    EXPECT_EQ(Label(panel, "Content/StartButton"), p.startShown ? p.startLabel : "(missing)");
    for (size_t i = 0; i < UIEventPanelView::kPrizeRows; ++i) {
      Node* row = GetScene().Find("Canvas/" + panel + "/Content/Prize" + std::to_string(i));
      ASSERT_NE(row, nullptr);
      // Each of the kPrizeRows nodes must exist, and the surplus ones are switched off. With two
      // prizes, rows 0 and 1 are active and the later ones are not.
      EXPECT_EQ(row->ActiveSelf(), i < p.prizes.size()) << "prize row " << i;
    }
  };
  pm->ShowPanel(eventPanel);
  Step(2);
  expectShown("first opening");
  // Kept to prove later that the event really moved on while the screen was closed. If the score
  // line had stayed the same, a stale screen would pass unnoticed.
  const std::string waitingScore = Label(panel, "Content/Score");
  pm->HidePanel(eventPanel);
  Step(2);

  Clock().Advance(em->Countdown() + 1);
  em->JoinEvent();
  ASSERT_EQ(em->GetActiveEventMeta()->GetStatus(), Status::ACTIVE);
  Step(120);
  ASSERT_FALSE(eventPanel->IsOpen());
  // No frame is stepped between this call and the comparison, so opening the panel must itself
  // bring the labels up to date.
  pm->ShowPanel(eventPanel);
  ASSERT_NE(UIEventPanel::BuildPanel().scoreLine, waitingScore) << "joining changes the score line";
  expectShown("opened after joining, before any frame");
  // The panel stays open from here on, so this time the refresh has to come from the frames and
  // not from an opening.
  Clock().Advance(30);
  Step(60);
  expectShown("open while the event runs");
}

}  // namespace
}  // namespace ev::test
