/*
 * Tests how panels open and close through the back key, menu buttons and tabs, and how the main
 * menu bar arranges its buttons. The navigation fixture builds a HUD, a screen and a pop-up under
 * one PanelManager; an Escape press reaches the UIGoBack handlers, and the one that may act closes
 * its panel through its close button. Buttons and tabs change panels through the same manager and
 * then follow the panels' state as frames pass. The menu bar tests use a scene of their own and
 * need no panels.
 */
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "support/scene_fixture.h"
#include "ui/android_input_handler.h"
#include "ui/common/ui_build.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/ui_check_sub_panels.h"
#include "ui/ui_go_back.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_menu_button.h"
#include "ui/ui_sub_menu_toggle.h"

namespace ev {
namespace {

// The HUD deliberately gets no UIGoBack, which makes it the end of the back path.
class NavigationTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    canvas = Canvas::Create(GetScene(), "Canvas");
    manager = canvas->GetNode().AddComponent<PanelManager>();
    canvas->GetNode().AddComponent<AndroidInputHandler>();
    hud = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Game HUD", true);
    screen = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Screen");
    popup = Panel::Create(GetScene(), &canvas->GetNode(), "[Panel] Popup");
    // The HUD is made the start panel before the first Step, so the tests begin with it open.
    manager->SetStartPanel(hud);

    // The screen closes back to the HUD, unless its pop-up is open; the pop-up just closes.
    screenClose = ui::MakeButton(&screen->GetNode(), "Close", "X", ui::Palette::Surface);
    screenClose->onClick.Subscribe([this] { manager->ShowPanel(hud); });
    auto* screenBack = screen->GetNode().AddComponent<UIGoBack>();
    screenBack->CloseButton = screenClose;
    screenBack->MyPanel = screen;
    // Lists the panel that holds the screen's handler back while it is open. Without this entry
    // Escape could close the screen underneath the pop-up.
    screenBack->PanelsToCheck.push_back(popup);
    popupClose = ui::MakeButton(&popup->GetNode(), "Close", "X", ui::Palette::Surface);
    popupClose->onClick.Subscribe([this] { manager->HidePanel(popup); });
    auto* popupBack = popup->GetNode().AddComponent<UIGoBack>();
    popupBack->CloseButton = popupClose;
    popupBack->MyPanel = popup;
    Step();
  }
  // Starts a new input frame after the tick, so the key counts as pressed for one frame and a
  // later Step does not see the same press again.
  void PressEscape() {
    Input::PressKey("Escape");
    Step();
    Input::BeginFrame();
  }
  Canvas* canvas = nullptr;
  PanelManager* manager = nullptr;
  Panel *hud = nullptr, *screen = nullptr, *popup = nullptr;
  Button *screenClose = nullptr, *popupClose = nullptr;
};

TEST_F(NavigationTest, OneBackPressClosesOnlyTheTopmostPopup) {
  manager->ShowPanel(screen);
  // KeepOthers leaves the screen open beneath the pop-up; ShowPanel would put the pop-up in its
  // place.
  manager->ShowPanelKeepOthers(popup);
  PressEscape();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(screen->IsOpen());
  PressEscape();
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_TRUE(hud->IsOpen());
  PressEscape();  // nothing eligible: the HUD has no go-back handler
  EXPECT_TRUE(hud->IsOpen());
}

// With the pop-up's handler running first, the pop-up is already closed when the screen's handler
// looks at it. One press must still not close both, so the outcome may not depend on which handler
// comes first.
TEST_F(NavigationTest, OrderOfSubscriptionDoesNotMatter) {
  // The pop-up's handler subscribed last; re-subscribe the screen's so it runs last instead.
  auto* screenBack = screen->GetNode().GetComponent<UIGoBack>();
  screenBack->SetEnabled(false);
  screenBack->SetEnabled(true);
  manager->ShowPanel(screen);
  manager->ShowPanelKeepOthers(popup);
  PressEscape();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(screen->IsOpen());
}

TEST_F(NavigationTest, NoHandlerActsWhileTheTutorialHoldsTheScreen) {
  manager->ShowPanel(screen);
  AndroidInputHandler::TutorialActive = [] { return true; };
  PressEscape();
  // The hook is static, so it is cleared before the check and cannot block the back key in later
  // tests.
  AndroidInputHandler::TutorialActive = nullptr;
  EXPECT_TRUE(screen->IsOpen());
}

TEST_F(NavigationTest, AnInteractableCloseButtonIsRequired) {
  manager->ShowPanel(screen);
  screenClose->interactable = false;
  PressEscape();
  EXPECT_TRUE(screen->IsOpen());
  // Interactability is restored before the button is hidden, so the second press tests the
  // inactive node alone.
  screenClose->interactable = true;
  screenClose->GetNode().SetActive(false);
  PressEscape();
  EXPECT_TRUE(screen->IsOpen());
}

TEST_F(NavigationTest, DelayedHandlerActsAfterATenthOfASecond) {
  auto* back = screen->GetNode().GetComponent<UIGoBack>();
  back->Instantly = false;
  manager->ShowPanel(screen);
  PressEscape();
  EXPECT_TRUE(screen->IsOpen());
  // Eight frames are about 0.13 s, just past the 0.1 s delay; right after the key press the screen
  // must still be open.
  Step(8);
  EXPECT_FALSE(screen->IsOpen());
}

// The second click returns to DefaultPanel instead of leaving nothing open. A click recolours the
// button at once, while a panel opened elsewhere is picked up on the next frame.
TEST_F(NavigationTest, MenuButtonTogglesItsPanelAndColoursItself) {
  Button* b = ui::MakeButton(&canvas->GetNode(), "MenuScreen", "Screen", ui::Palette::Surface);
  auto* menu = b->GetNode().AddComponent<UIMenuButton>();
  menu->PanelToShow = screen;
  menu->DefaultPanel = hud;
  auto* img = b->GetNode().GetComponent<Image>();
  b->Click();
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(img->color, menu->ColorActive);
  b->Click();
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_EQ(img->color, menu->ColorInactive);
  // Opened by other means (the back key path, a script): the colour follows the panel.
  manager->ShowPanel(screen);
  Step();
  EXPECT_EQ(img->color, menu->ColorActive);
}

TEST_F(NavigationTest, TabOpensItsPanelOnTopAndClosesTheOthersAndMirrorsTheState) {
  Widget* tabs = ui::Group(&hud->GetNode(), "Tabs");
  Toggle* toScreen = ui::MakeCheckBox(&tabs->GetNode(), "ScreenTab", "Screen", false);
  auto* sub = toScreen->GetNode().AddComponent<UISubMenuToggle>();
  sub->PanelToOpen = screen;
  // The list also names the tab's own panel, which must be left out of the closing or the tab
  // would shut what it has just opened.
  sub->PanelToClose = {popup, screen};
  manager->ShowPanelKeepOthers(popup);
  toScreen->Click();
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(hud->IsOpen());  // opened on top
  toScreen->Click();          // pressed again: the tab stays on while its panel is open
  // The second click may switch the toggle off for a moment; the frame brings it back in line with
  // the open panel.
  Step();
  EXPECT_TRUE(toScreen->IsOn());
  EXPECT_TRUE(screen->IsOpen());
  manager->HidePanel(screen);
  Step();
  EXPECT_FALSE(toScreen->IsOn());
}

// Counts its refreshes, so a test can tell a single call from none or from a repeated one.
struct RefreshSpy : Component, IPanelView {
  int shown = 0;
  void ShowPanel() override { ++shown; }
};

// Both groups are listed, but the inactive one must be passed over. The exact count also proves
// that the active one is not refreshed twice for one showing.
TEST_F(NavigationTest, SubPanelsAreRefreshedWithTheirPanelWhenActive) {
  Widget* a = ui::Group(&screen->GetNode(), "A");
  Widget* b = ui::Group(&screen->GetNode(), "B");
  auto* spyA = a->GetNode().AddComponent<RefreshSpy>();
  auto* spyB = b->GetNode().AddComponent<RefreshSpy>();
  b->GetNode().SetActive(false);
  auto* check = screen->GetNode().AddComponent<UICheckSubPanels>();
  check->SubMenus = {&a->GetNode(), &b->GetNode()};
  manager->ShowPanel(screen);
  EXPECT_EQ(spyA->shown, 1);
  EXPECT_EQ(spyB->shown, 0);
}

// Builds a bar of three buttons whose slots differ from the order they are added in, then steps
// once so the menu can sort them.
class MainMenuTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    canvas = Canvas::Create(GetScene(), "Canvas");
    bar = ui::Group(&canvas->GetNode(), "MainMenu");
    row = bar->GetNode().AddComponent<RowLayout>();
    menu = bar->GetNode().AddComponent<UIMainMenu>();
    menu->ButtonGroup = row;
    // Created out of slot order on purpose.
    for (auto [id, slot] : {std::pair{"heroes", 2}, std::pair{"fight", 0}, std::pair{"events", 1}}) {
      Widget* w = ui::Group(&bar->GetNode(), id);
      w->SetSize({200, 180});
      menu->AddButton(id, &w->GetNode(), slot);
    }
    Step();
  }
  // Reads the names in child order, because the menu sorts by moving the nodes and the row layout
  // follows that order.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (Node* n : bar->GetNode().Children()) out.push_back(n->name);
    return out;
  }
  Canvas* canvas = nullptr;
  Widget* bar = nullptr;
  RowLayout* row = nullptr;
  UIMainMenu* menu = nullptr;
};

// The layout runs for a short while and then switches itself off; after the fixture's single frame
// it is still on, and one more frame ends it.
TEST_F(MainMenuTest, SlotsOrderTheButtonsAndTheLayoutStopsAfterOneFrame) {
  EXPECT_EQ(Order(), (std::vector<std::string>{"fight", "events", "heroes"}));
  EXPECT_TRUE(menu->IsLayoutRunning());  // the first frame lays the bar out
  Step();
  EXPECT_FALSE(menu->IsLayoutRunning());
}

TEST_F(MainMenuTest, DisablingAButtonHidesItAndRunsTheLayoutBriefly) {
  menu->DisableButton("events");
  EXPECT_FALSE(bar->GetNode().Find("events")->ActiveSelf());
  EXPECT_TRUE(menu->IsLayoutRunning());
  // Three frames are 0.05 s, too early for the layout to stop; with six more it has had 0.15 s.
  Step(3);
  EXPECT_TRUE(menu->IsLayoutRunning());
  Step(6);  // 0.1 s of real time later
  EXPECT_FALSE(menu->IsLayoutRunning());
  menu->EnableAllButtons();
  EXPECT_TRUE(bar->GetNode().Find("events")->ActiveSelf());
  // Hiding and showing a button must not cost it its slot.
  EXPECT_EQ(Order(), (std::vector<std::string>{"fight", "events", "heroes"}));
  menu->DisableAllButtons();
  for (Node* n : bar->GetNode().Children()) EXPECT_FALSE(n->ActiveSelf());
}

// An id that was not added is reported in the log and otherwise ignored.
TEST_F(MainMenuTest, UnknownButtonIdWarns) {
  LogCapture log;
  menu->EnableButton("tournament");
  EXPECT_TRUE(log.Contains("Main menu has no button \"tournament\""));
}

}  // namespace
}  // namespace ev
