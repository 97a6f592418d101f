/*
 * Pins down how the panel manager opens, switches and closes panels, on three panels that the
 * fixture makes under one canvas. A plain show closes the other panels and moves the current and
 * last panel along, while a show that keeps the others opens a pop-up on top and leaves the
 * current panel alone. Panels pass each opening and closing on to one-shot callbacks, to the views
 * on their node and to static events, which the fixture records. The later tests cover the sliding
 * switch, a destroyed panel, and layout and scrolling that must be right as soon as a panel opens.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"
#include "support/scene_fixture.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"

namespace ev {
namespace {

// Counts the calls that a panel makes to the views on its node; it has to be a Component so that
// it can be added there.
struct ViewSpy : Component, IPanelView {
  int shown = 0, hidden = 0;
  void ShowPanel() override { ++shown; }
  void HidePanel() override { ++hidden; }
};

class PanelManagerTest : public test::SceneFixture {
 protected:
  // The start panel is set before the first Step, because the manager shows it when it starts. The
  // recorded events are cleared after that frame, so a test sees only the openings and closings it
  // causes itself.
  void SetUp() override {
    SceneFixture::SetUp();
    canvas = Canvas::Create(GetScene(), "Canvas");
    manager = canvas->GetNode().AddComponent<PanelManager>();
    hud = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Game HUD", true);
    chest = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Chest Opening", true);
    popup = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Popup");
    manager->SetStartPanel(hud);
    openedEvents = PanelManager::OnPanelOpened().Subscribe([this](Panel* p) { opened.push_back(p); });
    closedEvents = PanelManager::OnPanelClosed().Subscribe([this](Panel* p) { closed.push_back(p); });
    Step();
    opened.clear();
    closed.clear();
  }
  // The events are static and their handlers capture this fixture, so they must be unsubscribed
  // before it goes away, or the next test's panels would call into a destroyed object.
  void TearDown() override {
    PanelManager::OnPanelOpened().Unsubscribe(openedEvents);
    PanelManager::OnPanelClosed().Unsubscribe(closedEvents);
    SceneFixture::TearDown();
  }
  // IsOpen is the panel's own word; this is what a player would meet: shown, opaque, and taking
  // input. All four conditions matter, because a closed panel may keep its node active and be
  // hidden by its canvas group alone.
  static bool Visible(Panel* p) {
    auto g = CanvasGroup::For(p->GetNode());
    return p->GetNode().ActiveInHierarchy() && g.alpha > 0.99f && g.interactable && g.blocksRaycasts;
  }

  Canvas* canvas = nullptr;
  PanelManager* manager = nullptr;
  Panel *hud = nullptr, *chest = nullptr, *popup = nullptr;
  std::vector<Panel*> opened, closed;
  EventToken openedEvents = 0, closedEvents = 0;
};

TEST_F(PanelManagerTest, StartShowsOnlyTheStartPanelAndMakesItCurrent) {
  // The list keeps the order in which the panels were created.
  EXPECT_EQ(manager->PanelList(), (std::vector<Panel*>{hud, chest, popup}));
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_TRUE(Visible(hud));
  EXPECT_FALSE(chest->IsOpen());
  EXPECT_FALSE(Visible(chest));
  EXPECT_FALSE(CanvasGroup::For(chest->GetNode()).blocksRaycasts);
  EXPECT_EQ(manager->CurrentPanel(), hud);
  EXPECT_EQ(PanelManager::Ins(), manager);
}

TEST_F(PanelManagerTest, NameWithAndWithoutPrefixOpensTheSamePanel) {
  manager->ShowPanel("Chest Opening");
  EXPECT_TRUE(chest->IsOpen());
  EXPECT_FALSE(hud->IsOpen());
  EXPECT_EQ(manager->CurrentPanel(), chest);
  EXPECT_EQ(manager->LastPanel(), hud);

  manager->ShowPanel("[Panel] Game HUD");
  EXPECT_TRUE(hud->IsOpen());
  manager->ShowPanel("[Panel] Chest Opening");
  EXPECT_TRUE(chest->IsOpen());
  EXPECT_EQ(manager->FindPanel("Chest Opening"), manager->FindPanel("[Panel] Chest Opening"));
  // A part of the name is not a name (GetPanel is the "contains" look-up).
  LogCapture log;
  EXPECT_EQ(manager->FindPanel("Chest"), nullptr);
  EXPECT_EQ(manager->GetPanel("Chest"), chest);
}

TEST_F(PanelManagerTest, UnknownNameDoesNothingAndSaysSoOnce) {
  LogCapture log;
  manager->ShowPanel("Nowhere");
  manager->ShowPanel("[Panel] Nowhere");  // a different name, its own report
  manager->ShowPanel("Nowhere");
  manager->HidePanel("Nowhere");
  // "Nowhere" is asked for three times, twice to show and once to hide, and gives one line in the
  // log. Reports are counted by the exact text of the name, so the prefixed form gets its own.
  EXPECT_EQ(log.Count("No panel named \"Nowhere\""), 1);
  EXPECT_EQ(log.Count("No panel named \"[Panel] Nowhere\""), 1);
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_EQ(manager->CurrentPanel(), hud);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(closed.empty());
}

TEST_F(PanelManagerTest, OneShotCallbacksRunOnTheNextOpeningOrClosingOnly) {
  int closes = 0, opens = 0;
  // Added while the chest is closed, so it must wait through the opening and run only at the close
  // after it.
  chest->AddOnClose([&] { ++closes; });
  chest->AddOnOpen([&] { ++opens; });
  manager->ShowPanel(chest);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(closes, 0);
  manager->ShowPanel(hud);
  EXPECT_EQ(closes, 1);
  // A second full round: the counters must stay at 1, because each callback is dropped once it has
  // run.
  manager->ShowPanel(chest);
  manager->ShowPanel(hud);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(closes, 1);
}

TEST_F(PanelManagerTest, CallbackAddedFromACallbackWaitsForTheNextTime) {
  int second = 0;
  // The inner callback is added while the outer one is running. The panel therefore has to set its
  // waiting callbacks aside before it runs them, or the new one would join the same opening.
  popup->AddOnOpen([&] { popup->AddOnOpen([&] { ++second; }); });
  popup->OpenPanel();
  EXPECT_EQ(second, 0);
  // The popup was not closed in between, so opening a panel that is already open still runs the
  // waiting callbacks.
  popup->OpenPanel();
  EXPECT_EQ(second, 1);
}

// Pending callbacks belong to one stretch of the node being active. The count is checked for the
// open list; the close list is covered by showing and hiding the panel afterwards, when neither
// callback may run.
TEST_F(PanelManagerTest, DeactivatingAPanelForgetsItsCallbacks) {
  int calls = 0;
  popup->AddOnOpen([&] { ++calls; });
  popup->AddOnClose([&] { ++calls; });
  popup->GetNode().SetActive(false);
  popup->GetNode().SetActive(true);
  EXPECT_EQ(popup->PendingOnOpen(), 0u);
  manager->ShowPanelKeepOthers(popup);
  manager->HidePanel(popup);
  EXPECT_EQ(calls, 0);
}

TEST_F(PanelManagerTest, KeepOthersOpensOnTopAndHideHandsCurrentBack) {
  manager->ShowPanelKeepOthers(popup);
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_EQ(manager->CurrentPanel(), hud);  // the pop-up takes no part in current tracking
  EXPECT_EQ(manager->LastOpened(), popup);
  manager->HidePanel(popup);
  EXPECT_EQ(manager->LastOpened(), nullptr);
  EXPECT_EQ(manager->CurrentPanel(), hud);

  manager->ShowPanel(chest);
  EXPECT_EQ(manager->CurrentPanel(), chest);
  // Unlike the pop-up, the chest was the current panel, so hiding it makes the previous one
  // current again.
  manager->HidePanel(chest);
  EXPECT_EQ(manager->CurrentPanel(), hud);
}

TEST_F(PanelManagerTest, SwitchingCallsTheViewsAndRaisesTheEvents) {
  // Added after the manager has started, so the panel must find views that join its node later on.
  auto* spy = chest->GetNode().AddComponent<ViewSpy>();
  manager->ShowPanel(chest);
  EXPECT_EQ(spy->shown, 1);
  // The opened list is compared as a whole, while the closed list is only searched for the HUD,
  // since the switch closes the other panels too.
  EXPECT_EQ(opened, (std::vector<Panel*>{chest}));
  // Every other panel is closed by the switch.
  EXPECT_NE(std::find(closed.begin(), closed.end(), hud), closed.end());
  manager->ShowPanel(hud);
  EXPECT_EQ(spy->hidden, 1);
}

TEST_F(PanelManagerTest, FullyClosePanelsAreDeactivatedAndComeBackWhenShown) {
  // The last argument makes this a panel whose node is deactivated on closing, instead of only
  // being hidden by its canvas group.
  Panel* full = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Full", false, true);
  manager->RegisterPanel(full);  // made after the start: hidden at once
  EXPECT_FALSE(full->GetNode().ActiveSelf());
  manager->ShowPanelKeepOthers(full);
  EXPECT_TRUE(full->GetNode().ActiveSelf());
  EXPECT_TRUE(Visible(full));
  manager->HidePanel(full);
  EXPECT_FALSE(full->GetNode().ActiveSelf());
}

TEST_F(PanelManagerTest, AnimatedSwitchSlidesInOpensAndClosesTheOutgoingAtTheEnd) {
  const float width = hud->Rect()->CanvasRect().width;
  ASSERT_GT(width, 0.0f);
  manager->ShowPanel(chest);  // current: chest, previous: HUD
  // Going backwards, the incoming panel starts one width to the left and the outgoing one is
  // pushed out to the right. With a width of 600, the HUD would go from -600 to 0 and the chest
  // from 0 to 600.
  manager->ShowPanelBackwards("Game HUD");
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_TRUE(manager->IsSliding(hud));
  EXPECT_FLOAT_EQ(hud->Rect()->anchoredPosition.x, -width);
  EXPECT_TRUE(chest->IsOpen());  // still on screen while it slides out
  Step(10);                      // 10/60 s x 3 = half way
  EXPECT_NEAR(hud->Rect()->anchoredPosition.x, -width * 0.5f, 1.0f);
  EXPECT_NEAR(chest->Rect()->anchoredPosition.x, width * 0.5f, 1.0f);
  // Twenty frames make 20/60 s x 3 = 1, the end of the slide. Only now is the outgoing panel
  // closed and its offset taken back to 0; otherwise it would open off screen the next time.
  Step(10);
  EXPECT_FALSE(manager->IsSliding(hud));
  EXPECT_FLOAT_EQ(hud->Rect()->anchoredPosition.x, 0.0f);
  EXPECT_FALSE(chest->IsOpen());
  EXPECT_FLOAT_EQ(chest->Rect()->anchoredPosition.x, 0.0f);  // back in place for next time
  EXPECT_EQ(manager->CurrentPanel(), hud);
}

TEST_F(PanelManagerTest, ShowLastPanelGoesOneStepBack) {
  manager->ShowPanel(chest);
  // Current and last trade places. With false the switch is complete at once: no frame is stepped
  // before the checks.
  manager->ShowLastPanel(false);
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_FALSE(chest->IsOpen());
  EXPECT_EQ(manager->CurrentPanel(), hud);
  EXPECT_EQ(manager->LastPanel(), chest);
}

TEST_F(PanelManagerTest, DestroyedPanelLeavesTheList) {
  GetScene().Destroy(&popup->GetNode());
  // The node leaves with the frame after Destroy. ShowPanel goes through the list to close the
  // other panels, so an entry left behind would be a dangling pointer.
  Step();
  EXPECT_EQ(manager->PanelList(), (std::vector<Panel*>{hud, chest}));
  manager->ShowPanel(chest);  // must not touch the freed panel
  EXPECT_TRUE(chest->IsOpen());
}

// A closed panel's layout groups and scroll views wait while it is closed; the moment it opens
// (before any frame) they stand where the frames would have put them.
TEST_F(PanelManagerTest, AClosedPanelsLayoutAndScrollingAreUpToDateTheMomentItOpens) {
  Widget* rowW = Widget::Create(GetScene(), &popup->GetNode(), "Row");
  rowW->SetSize({1000, 200});
  rowW->GetNode().AddComponent<RowLayout>()->spacing = 10;
  std::vector<Widget*> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(&Widget::Create(GetScene(), &rowW->GetNode(), "C" + std::to_string(i))->SetSize({100, 50}));
  Widget* list = Widget::Create(GetScene(), &popup->GetNode(), "List");
  list->SetSize({600, 400});
  auto* scroll = list->GetNode().AddComponent<ScrollView>();
  // The scroll view is not handed its content here; it moves this child, so the node has to stay
  // under List.
  Widget* content = Widget::Create(GetScene(), &list->GetNode(), "Content");
  content->GetNode().AddComponent<ColumnLayout>()->fitContent = true;
  std::vector<Widget*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(&Widget::Create(GetScene(), &content->GetNode(), "R" + std::to_string(i))->SetSize({600, 100}));
  manager->ShowPanel(popup);
  Step(2);
  scroll->SetContentOffset(600);  // the bottom of 1000 in a view of 400
  Step(1);
  ASSERT_NEAR(content->anchoredPosition.y, 600, 1e-3f);
  manager->HidePanel(popup);
  Step(1);
  ASSERT_FALSE(Visible(popup));

  // Both changes are made while the popup is closed, when its groups and scroll view do no work.
  // They have to be caught up when it opens.
  cells[0]->sizeDelta.x = 300;
  for (int i = 5; i < 10; ++i) rows[i]->GetNode().SetActive(false);  // 500 tall: nothing to scroll
  Step(3);
  manager->ShowPanel(popup);
  auto cellsNow = [&] {
    std::vector<float> xs;
    for (Widget* c : cells) xs.push_back(c->CanvasRect().x);
    return xs;
  };
  // Taken before any frame has run since the opening, so these positions come from ShowPanel
  // alone.
  const std::vector<float> atOpening = cellsNow();
  // From the left edge of the first cell to that of the third: the widened cell, a gap, the second
  // cell and another gap, 420 in all. Using the difference keeps the row's own position out of the
  // check.
  EXPECT_NEAR(atOpening[2] - atOpening[0], 300 + 10 + 100 + 10, 1e-3f);
  EXPECT_NEAR(content->Size().y, 500, 1e-3f);
  // Five rows of 100 make 500 in a view of 400, which leaves 100 to scroll, so the old offset of
  // 600 is cut to 100.
  EXPECT_NEAR(content->anchoredPosition.y, 100, 1e-3f) << "the offset held to what is left to scroll";
  Step(2);
  // Compared exactly, not with a tolerance: the frames must work out the very same positions as
  // the opening did.
  EXPECT_EQ(cellsNow(), atOpening) << "the frames after the opening move nothing";
  EXPECT_NEAR(content->anchoredPosition.y, 100, 1e-3f);
}

}  // namespace
}  // namespace ev
