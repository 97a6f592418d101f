// The game screen inside the real game scene (headless): what it is made of, how its
// controls are reached by path, and idle mode playing through wave results by itself.
#include <gtest/gtest.h>

#include "engine/preference_store.h"
#include "liveops/tutorial.h"

#include "app/game_app.h"
#include "combat/bombs/ui_bomb_button.h"
#include "economy/resource_manager.h"
#include "engine/input.h"
#include "engine/preference_store.h"
#include "engine/ui/widget_press.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "ui/currency/ui_currency_header.h"
#include "engine/ui/text.h"
#include "ui/hud/game_hud.h"
#include "ui/hud/ui_wave_display.h"
#include "ui/overlays/ui_entity_icon_manager.h"
#include "ui/panel_manager.h"

namespace ev {
namespace {

class GameHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions o;
    o.headless = true;
    o.memoryStore = true;
    o.seed = 3;
    o.startScene = "Main";
    o.contentDir = ResolveContentDir(std::nullopt);
    app = std::make_unique<GameApp>(o);
    app->Init();
    // A returning player: the new-player tutorial (which keeps bomb counts and claims results
    // by itself) is behind them.
    PreferenceStore::Current().SetInt(Tutorial::kSkippedKey, 1);
    Frames(2);
  }
  void TearDown() override {
    app->Quit();
    app.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      app->Frame(1.0 / 60);
    }
  }
  Scene& S() { return app->GetScene(); }
  static constexpr const char* kHud = "Canvas/[Panel] Game HUD/";
  std::unique_ptr<GameApp> app;
};

TEST_F(GameHudTest, TheGameScreenIsTheOpenPanelWithItsParts) {
  PanelManager* pm = PanelManager::Ins();
  ASSERT_NE(pm, nullptr);
  Panel* hud = pm->FindPanel("Game HUD");
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->IsOpen());
  for (const char* part : {"Header", "Wave/WaveLabel", "Wave/WaveProgress", "HeroBar", "Bombs/BombScatter",
                           "Bombs/BombAimed", "IdleButton", "GainsRight"})
    EXPECT_NE(S().Find(std::string(kHud) + part), nullptr) << part;
  // The heroes on the field have their icons.
  auto* icons = UIEntityIconManager::Ins();
  ASSERT_NE(icons, nullptr);
  EXPECT_FALSE(icons->Icons().empty());
  // Slot 0 of the header follows the zone's soft currency.
  UICurrencyHeader* header = UICurrencyHeader::Ins();
  ASSERT_NE(header, nullptr);
  ASSERT_FALSE(header->CurrencyInfos.empty());
  HeroesAreaInfo* zone = AreaManager::Ins() ? AreaManager::Ins()->GetCurrentInfo() : nullptr;
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(header->CurrencyInfos[0]->Type, zone->SoftCurrency);
}

TEST_F(GameHudTest, TheWaveLabelUsesTheAuthoredFormatFromTheFirstWave) {
  Node* node = S().Find(std::string(kHud) + "Wave/WaveLabel");
  ASSERT_NE(node, nullptr);
  auto* label = node->GetComponent<Text>();
  ASSERT_NE(label, nullptr);
  WaveManager* w = WaveManager::Ins();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(label->text, UIWaveDisplay::Compose(GameHud::Ins()->WaveFormat, w->GetWaveCurrent(), w->GetWaveRound(),
                                                w->RoundsPerWave));
  EXPECT_NE(label->text, "Wave " + std::to_string(w->GetWaveCurrent())) << "not the built-in format";
}

TEST_F(GameHudTest, IdleButtonByPathSwitchesIdleModeAndItsLabel) {
  GameManager* gm = GameManager::Ins();
  ASSERT_NE(gm, nullptr);
  const bool before = gm->IdleModeEnabled();
  EXPECT_EQ(WidgetPress::Press(S(), std::string(kHud) + "IdleButton"), WidgetPress::Results::CLICKED);
  Frames(1);
  EXPECT_NE(gm->IdleModeEnabled(), before);
  ASSERT_NE(GameHud::Ins()->IdleLabel(), nullptr);
  EXPECT_EQ(GameHud::Ins()->IdleLabel()->text, std::string("Idle Mode\n") + (before ? "OFF" : "ON"));
  EXPECT_EQ(PreferenceStore::Current().GetInt("idleModeEnabled", -1), before ? 0 : 1);
}

TEST_F(GameHudTest, BombButtonPressedByPathThrowsAndStoresItsCharges) {
  Node* node = S().Find(std::string(kHud) + "Bombs/BombScatter");
  ASSERT_NE(node, nullptr);
  auto* bomb = node->GetComponent<UIBombButton>();
  ASSERT_NE(bomb, nullptr);
  const int before = bomb->Charges();
  ASSERT_GT(before, 0);
  EXPECT_EQ(WidgetPress::Press(S(), std::string(kHud) + "Bombs/BombScatter"), WidgetPress::Results::CLICKED);
  EXPECT_EQ(bomb->Charges(), before - 1);
  EXPECT_EQ(PreferenceStore::Current().GetInt(bomb->CountKey(), -1), before - 1);
}

TEST_F(GameHudTest, IdleModePlaysThroughWaveResultsByItself) {
  GameManager* gm = GameManager::Ins();
  if (!gm->IdleModeEnabled()) gm->ToggleIdleMode();
  UIWinScreen* screen = UIWinScreen::Ins();
  ASSERT_NE(screen, nullptr);
  // Play until the first result; nothing is pressed from here on.
  int f = 0;
  while (!screen->GetNode().ActiveInHierarchy() && f < 60 * 300) {
    Frames(1);
    ++f;
  }
  ASSERT_TRUE(screen->GetNode().ActiveInHierarchy()) << "no wave result within five minutes";
  EXPECT_FALSE(gm->IsRunning());
  // A win is collected and continued at once, a loss after its five-second countdown.
  int waited = 0;
  while (screen->GetNode().ActiveInHierarchy() && waited < 60 * 7) {
    Frames(1);
    ++waited;
  }
  EXPECT_FALSE(screen->GetNode().ActiveInHierarchy());
  EXPECT_TRUE(screen->Claimed());
  EXPECT_TRUE(gm->IsRunning());
  if (screen->won) EXPECT_LT(waited, 30);
  else EXPECT_GE(waited, 60 * 5 - 2);
}

}  // namespace
}  // namespace ev
