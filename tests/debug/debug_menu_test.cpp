// The debug menu in a running game: who may open it (F1 or five taps on the version label),
// its buttons, the confirmations, its shortcuts and the frame timing overlay.
#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "core/helper.h"
#include "debug/debug_menu.h"
#include "debug/ui_frame_timing_overlay.h"
#include "economy/resource_manager.h"
#include "engine/input.h"
#include "engine/store_restart.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"
#include "liveops/task_manager.h"
#include "liveops/tutorial.h"
#include "research/skill_type.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/settings/ui_settings_panel.h"

namespace ev {
namespace {

// Both paths end in a slash so that a test can append the node's name.
constexpr const char* kButtons = "DebugCanvas/DebugMenu/Panel/Buttons/";
constexpr const char* kPanel = "DebugCanvas/DebugMenu/Panel/";

// Runs the whole app headless with its store in memory. Nothing moves unless a helper runs a
// frame, so tests count time in frames of 1/60 second.
class DebugMenuTest : public ::testing::Test {
 protected:
  void Start(bool debugFlag, bool debugBuild) {
    AppOptions o;
    o.headless = true;
    o.quiet = true;
    o.memoryStore = true;
    o.debug = debugFlag;
    o.debugBuild = debugBuild;
    app = std::make_unique<GameApp>(o);
    app->Init();
    Frames(6);
    // The first steps of the tutorial dim the screen and take every tap.
    if (Tutorial* t = Tutorial::Ins()) t->Skip();
    Frames(60);
  }
  void TearDown() override { app.reset(); }
  // Runs frames without new input; 60 of them make one simulated second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      app->Frame(1.0 / 60);
    }
  }
  // The press goes in between BeginFrame and Frame, so it belongs to the frame that runs next. No
  // release is sent, and the same key works again on the next call: F1 twice opens and closes the
  // menu.
  void Key(const std::string& key) {
    Input::BeginFrame();
    Input::PressKey(key);
    app->Frame(1.0 / 60);
  }
  // Press and release fall in two separate frames, so five taps take ten frames, about 0.17
  // seconds.
  void TapAt(Vec2 p) {
    Input::BeginFrame();
    Input::PressPointer(p);
    app->Frame(1.0 / 60);
    Input::BeginFrame();
    Input::ReleasePointer(p);
    app->Frame(1.0 / 60);
  }
  // Settings open (and settled: the panel slides in), then taps on the version label.
  void TapVersionLabel(int taps) {
    const std::string path = std::string("Canvas/") + UISettingsPanel::kPanelName + "/Content/VersionLabel";
    Node* label = app->GetScene().Find(path);
    ASSERT_NE(label, nullptr);
    // Opened only when closed, so a test can call this several times and go on tapping without
    // pressing the settings button again.
    if (!SettingsOpen()) {
      ASSERT_EQ(Press("Canvas/MainMenu/settings"), WidgetPress::Results::CLICKED);
      Frames(60);
    }
    ASSERT_TRUE(label->ActiveInHierarchy());
    for (int i = 0; i < taps; ++i) {
      // The rectangle is read anew for each tap and hit in its middle: x 100 with width 40 gives
      // 120.
      const Rect r = label->GetComponent<Widget>()->ScreenRect();
      TapAt({r.x + r.width / 2, r.y + r.height / 2});
    }
  }
  bool SettingsOpen() {
    PanelManager* pm = PanelManager::Ins();
    // Without a manager the loop runs over an empty list and the answer is false.
    for (Panel* p : pm ? pm->PanelList() : std::vector<Panel*>{})
      if (p->GetNode().name == UISettingsPanel::kPanelName) return p->IsOpen();
    return false;
  }
  // The extra frame lets the game react to the click before the test looks at the result.
  WidgetPress::Results Press(const std::string& path) {
    const auto r = WidgetPress::Press(app->GetScene(), path);
    Frames(1);
    return r;
  }
  // The argument true makes the search cover inactive objects, so a closed menu is found as well
  // and null means there is none. Ask again after a restart instead of keeping the pointer, as the
  // scene is built anew.
  DebugMenu* Menu() { return app->GetScene().FindObjectOfType<DebugMenu>(true); }
  std::string TextAt(const std::string& path) {
    Node* n = app->GetScene().Find(path);
    Text* t = n ? n->GetComponentInChildren<Text>(true) : nullptr;
    // A missing node or text gives this string, so a wrong path fails the comparison instead of
    // crashing.
    return t ? t->text : "(none)";
  }
  double Gold() {
    return ResourceManager::Ins()->GetAmount(app->Assets().Get<ResourceType>("RT_SoftCurrency"));
  }
  std::unique_ptr<GameApp> app;
};

TEST_F(DebugMenuTest, APlainReleaseStartCannotOpenIt) {
  Start(false, false);
  Key(DebugMenu::kOpenKey);
  // No menu exists to ask for its settings, so the default tap count is used, and doubled to be
  // well past it. The checks then want no menu component and no canvas, which is stricter than a
  // closed menu.
  TapVersionLabel(DebugMenuSettings{}.TapsToOpen * 2);
  for (const char* key : {"F2", "F3", "F4", "F5"}) Key(key);
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(app->GetScene().Find(DebugMenu::kCanvasName), nullptr);
}

TEST_F(DebugMenuTest, TheDebugFlagOrADebugBuildOpensItWithTheKey) {
  // Each of the two has to be enough alone. A failure prints the pair as 10 or 01.
  for (auto [flag, build] : {std::pair{true, false}, std::pair{false, true}}) {
    Start(flag, build);
    ASSERT_NE(Menu(), nullptr) << flag << build;
    EXPECT_FALSE(Menu()->IsOpen());
    Key(DebugMenu::kOpenKey);
    EXPECT_TRUE(Menu()->IsOpen());
    Key(DebugMenu::kOpenKey);
    EXPECT_FALSE(Menu()->IsOpen());
  }
}

TEST_F(DebugMenuTest, FiveQuickTapsOnTheVersionLabelOpenIt) {
  Start(true, false);
  const DebugMenuSettings* s = app->Assets().Get<DebugMenuSettings>("DebugMenu");
  ASSERT_NE(s, nullptr);
  TapVersionLabel(s->TapsToOpen - 1);
  EXPECT_FALSE(Menu()->IsOpen());
  // Too slow: the count starts over.
  Frames(static_cast<int>(s->TapWindowSeconds * 60) + 10);
  // If the window needs five taps, four came before the pause. Without the time limit this one
  // would be the fifth and open the menu; instead it counts as the first, and four more are
  // needed.
  TapVersionLabel(1);
  EXPECT_FALSE(Menu()->IsOpen());
  EXPECT_EQ(Menu()->TapsCounted(), 1);
  TapVersionLabel(s->TapsToOpen - 1);
  EXPECT_TRUE(Menu()->IsOpen());
}

TEST_F(DebugMenuTest, TheButtonsActAndTheMenuSaysWhatHappened) {
  Start(true, false);
  Key(DebugMenu::kOpenKey);
  const DebugMenuSettings* s = app->Assets().Get<DebugMenuSettings>("DebugMenu");
  double granted = 0;
  // Summed from the content, since gold may be listed more than once and its amounts may change
  // without touching this test.
  for (const ResourceData& r : s->Grants)
    if (r.Type && r.Type->name == "RT_SoftCurrency") granted += r.Amount;
  ASSERT_GT(granted, 0) << "the content grants gold";
  const double gold = Gold();
  ASSERT_EQ(Press(std::string(kButtons) + "GrantButton"), WidgetPress::Results::CLICKED);
  EXPECT_EQ(Gold(), gold + granted);
  EXPECT_NE(TextAt(std::string(kPanel) + "Message").find("Granted"), std::string::npos);

  ASSERT_EQ(Press(std::string(kButtons) + "TaskButton"), WidgetPress::Results::CLICKED);
  TaskManager* tm = TaskManager::Ins();
  // The completed task is still the current one, because the button completes it without accepting
  // the payment.
  EXPECT_TRUE(tm->GetMetaData(tm->GetCurrentTask()).IsComplete());

  // The button's name is built around the track's asset name.
  ASSERT_EQ(Press(std::string(kButtons) + "PrestigeSKT_MiningButton"), WidgetPress::Results::CLICKED);
  EXPECT_EQ(app->Assets().Get<SkillType>("SKT_Mining")->PrestigeLevel(), 1);
}

TEST_F(DebugMenuTest, AResetAsksFirstThenStartsAfreshWithTheSettings) {
  Start(true, false);
  app->Prefs().SetInt(Helper::kNumberNotationKey, 1);
  Key(DebugMenu::kOpenKey);
  Press(std::string(kButtons) + "GrantButton");
  // The gold after the grant is the mark for both answers: No must leave it as it is, Yes must
  // bring it down.
  const double granted = Gold();
  ASSERT_EQ(Press(std::string(kButtons) + "ResetButton"), WidgetPress::Results::CLICKED);
  EXPECT_TRUE(Menu()->Asking());
  ASSERT_EQ(Press(std::string(kPanel) + "Confirm/NoButton"), WidgetPress::Results::CLICKED);
  EXPECT_FALSE(Menu()->Asking());
  Frames(2);
  EXPECT_EQ(Gold(), granted) << "cancelled: nothing reset";

  Press(std::string(kButtons) + "ResetButton");
  ASSERT_EQ(Press(std::string(kPanel) + "Confirm/YesButton"), WidgetPress::Results::CLICKED);
  // Half a second of frames, in which the restart is carried out and the new game comes up.
  Frames(30);
  // Only less than before, so the test does not depend on how much gold a new game starts with.
  EXPECT_LT(Gold(), granted);
  EXPECT_EQ(app->Prefs().GetInt(Helper::kNumberNotationKey, -1), 1);
  ASSERT_NE(Menu(), nullptr) << "the tools come back with the new game";
  EXPECT_FALSE(Menu()->IsOpen());
}

TEST_F(DebugMenuTest, TheShortcutsAreListedOnTheMenuAndWork) {
  Start(true, false);
  Key(DebugMenu::kOpenKey);
  const std::string listed = TextAt(std::string(kPanel) + "Shortcuts");
  // Every shortcut the menu reports must appear in its text as the key, two spaces and the
  // description, so one added without being listed fails here.
  for (const DebugMenu::Shortcut& s : Menu()->Shortcuts())
    EXPECT_NE(listed.find(s.key + "  " + s.what), std::string::npos) << s.key;

  Key("F2");
  EXPECT_TRUE(Menu()->FrameTimingShown());
  Frames(30);
  auto* overlay = app->GetScene().FindObjectOfType<UIFrameTimingOverlay>();
  ASSERT_NE(overlay, nullptr);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with "logic ".
  EXPECT_EQ(overlay->Shown().rfind("logic ", 0), 0u) << overlay->Shown();
  Key("F2");
  EXPECT_FALSE(Menu()->FrameTimingShown());

  const double gold = Gold();
  Key("F3");
  EXPECT_GT(Gold(), gold);
  Key("F4");
  TaskManager* tm = TaskManager::Ins();
  EXPECT_TRUE(tm->GetMetaData(tm->GetCurrentTask()).IsComplete());
  const UtcTime before = app->SimClock()->UtcNow();
  Key("F5");
  // At least an hour and not exactly one, because the frame that handles the key may move the
  // clock too.
  EXPECT_GE(SecondsBetween(before, app->SimClock()->UtcNow()), 3600);
}

}  // namespace
}  // namespace ev
