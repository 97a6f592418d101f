// The whole launch flow through the app, as a player meets it: title, terms, story, game;
// and on the next launch, straight from the title to the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app_options.h"
#include "app/game_app.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/widget_press.h"
#include "ui/launch/scene_loader.h"
#include "ui/panel_manager.h"

namespace ev {
namespace {

namespace fs = std::filesystem;

class LaunchFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("embervault_launch_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  AppOptions Options() {
    AppOptions o;
    o.headless = true;
    o.dataDir = folder;
    o.startScene = Scenes::kTitle;
    return o;
  }
  // Frames of 1/60 s with this frame's input, as the runners feed them.
  static void Frames(GameApp& app, int n) {
    for (int i = 0; i < n; ++i) {
      app.Frame(1.0 / 60);
      Input::BeginFrame();
    }
  }
  static void Tap(GameApp& app) {
    Input::PressPointer({270, 480});
    Frames(app, 1);
    Input::ReleasePointer({270, 480});
    Frames(app, 1);
  }
  fs::path folder;
};

TEST_F(LaunchFlowTest, NewPlayerReachesTheGameAndReturnsStraightToIt) {
  {
    GameApp app(Options());
    app.Init();
    EXPECT_EQ(app.GetScene().Name(), "Title");
    Frames(app, 10);
    Tap(app);
    EXPECT_EQ(app.GetScene().Name(), "Title");  // the terms hold the player
    ASSERT_EQ(WidgetPress::Press(app.GetScene(), "Canvas/[Panel] Terms of Use/Terms/AgreeToggle"),
              WidgetPress::Results::CLICKED);
    ASSERT_EQ(WidgetPress::Press(app.GetScene(), "Canvas/[Panel] Terms of Use/Terms/AgreeButton"),
              WidgetPress::Results::CLICKED);
    Frames(app, 3);
    EXPECT_EQ(app.GetScene().Name(), "Intro");
    const double before = Time::time;
    Frames(app, 30);
    EXPECT_GT(Time::time, before);  // the clocks run on across the switch
    EXPECT_EQ(app.GetScene().Name(), "Intro");
    Tap(app);
    Frames(app, 6);  // 0.13 s later
    Tap(app);
    Frames(app, 2);
    ASSERT_EQ(app.GetScene().Name(), "Main");
    Frames(app, 5);
    ASSERT_NE(PanelManager::Ins(), nullptr);
    EXPECT_EQ(&PanelManager::Ins()->GetScene(), &app.GetScene());
    EXPECT_TRUE(app.Quit());
  }
  {
    GameApp app(Options());
    app.Init();
    Frames(app, 5);
    Tap(app);  // accepted before: no terms, and a saved ledger: no story
    Frames(app, 3);
    EXPECT_EQ(app.GetScene().Name(), "Main");
    app.Quit();
  }
}

}  // namespace
}  // namespace ev
