// The game screen inside the real game scene (headless): what it is made of, how its
// controls are reached by path, and idle mode playing through wave results by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/preference_store.h"
#include "liveops/tutorial.h"

#include "app/game_app.h"
#include "combat/bombs/ui_bomb_button.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/input.h"
#include "engine/preference_store.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/run_text.h"
#include "run/spawn_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "ui/currency/ui_currency_header.h"
#include "engine/ui/text.h"
#include "ui/chests/ui_loot_chest_opening.h"
#include "ui/hud/game_hud.h"
#include "ui/hud/ui_win_screen_view.h"
#include "ui/hud/ui_wave_display.h"
#include "ui/overlays/ui_entity_icon_manager.h"
#include "ui/panel_manager.h"
#include "ui/chests/ui_loot_chest_opening.h"
#include "ui/heroes/ui_hero_panel.h"
#include "ui/zones/ui_zone_screen.h"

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
  // Plays (pressing nothing) until the first wave result shows, for at most five game minutes.
  bool PlayUntilAResult() {
    UIWinScreen* screen = UIWinScreen::Ins();
    for (int f = 0; screen && !screen->GetNode().ActiveInHierarchy() && f < 60 * 300; ++f) Frames(1);
    return screen && screen->GetNode().ActiveInHierarchy();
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

// With the authored content the label's count ends on the waves the spawner gives a
// super-boss group, and it follows the wave wherever the wave was set from.
TEST_F(GameHudTest, TheWaveLabelCountsDownToTheNextSuperBossWave) {
  auto* label = S().Find(std::string(kHud) + "Wave/WaveLabel")->GetComponent<Text>();
  WaveManager* w = WaveManager::Ins();
  SpawnManager* spawner = SpawnManager::Ins();
  ASSERT_TRUE(label && w && spawner);
  const int every = spawner->SuperBossInterval;
  ASSERT_GT(every, 1);
  for (int wave : {1, 2, every - 1, every, every + 1, 2 * every + 2, 3 * every}) {
    w->SetWave(wave, 0);
    Frames(1);
    int toGo = 1;
    while ((wave + toGo - 1) % every != 0) ++toGo;
    EXPECT_EQ(label->text, RunText::Format(GameHud::Ins()->WaveFormat, {std::to_string(wave), std::to_string(toGo)}))
        << "wave " << wave;
  }
}

TEST_F(GameHudTest, TheRetreatButtonGivesUpTheWaveAndGoesBackOne) {
  WaveManager* w = WaveManager::Ins();
  GameManager* gm = GameManager::Ins();
  ASSERT_TRUE(w && gm);
  w->SetWave(6, 0);
  Frames(2);
  ASSERT_TRUE(gm->CanCheckProgress());
  EXPECT_EQ(WidgetPress::Press(S(), std::string(kHud) + "RetreatButton"), WidgetPress::Results::CLICKED);
  for (int i = 0; i < 600 && !gm->CanCheckProgress(); ++i) Frames(1);  // the loss plays first
  EXPECT_TRUE(gm->CanCheckProgress());
  EXPECT_EQ(w->GetWaveCurrent(), 5);
  // Pressed again at wave 1 it stays at wave 1.
  w->SetWave(1, 0);
  Frames(2);
  EXPECT_EQ(WidgetPress::Press(S(), std::string(kHud) + "RetreatButton"), WidgetPress::Results::CLICKED);
  for (int i = 0; i < 600 && !gm->CanCheckProgress(); ++i) Frames(1);
  EXPECT_EQ(w->GetWaveCurrent(), 1);
}

// The overlay's background darkens the fight as a result plays and clears after it, a fade
// both ways rather than a jump.
TEST_F(GameHudTest, TheOverlayBackgroundFadesInWithTheResultAndOutAfterIt) {
  GameManager* gm = GameManager::Ins();
  const Node* overlay = S().Find(std::string(kHud) + "BossOverlay");
  ASSERT_TRUE(gm && overlay);
  const Image* veil = overlay->GetComponent<Image>();
  ASSERT_NE(veil, nullptr);
  Frames(2);
  EXPECT_FLOAT_EQ(veil->color.a, 0);
  EXPECT_EQ(WidgetPress::Press(S(), std::string(kHud) + "RetreatButton"), WidgetPress::Results::CLICKED);
  std::vector<float> alphas;
  for (int i = 0; i < 600 && !gm->CanCheckProgress(); ++i) {
    Frames(1);
    alphas.push_back(veil->color.a);
  }
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    alphas.push_back(veil->color.a);
  }
  ASSERT_GT(alphas.size(), 30u);
  const auto top = std::max_element(alphas.begin(), alphas.end());
  EXPECT_GT(*top, 0.4f) << "the background darkens the fight";
  EXPECT_LT(alphas.front(), *top * 0.5f) << "it fades in";
  EXPECT_TRUE(std::any_of(top, alphas.end(), [&](float a) { return a > 0 && a < *top * 0.5f; })) << "it fades out";
  EXPECT_FLOAT_EQ(alphas.back(), 0) << "and is gone";
}

// The hero screen sends a locked hero to the chests; the chests' back arrow returns to the
// heroes, and the heroes' back arrow then to the game screen (never back to the chests).
TEST_F(GameHudTest, BackArrowsReturnToTheScreenTheyCameFrom) {
  PanelManager* pm = PanelManager::Ins();
  ASSERT_NE(pm, nullptr);
  Panel* hud = pm->FindPanel("Game HUD");
  Panel* heroes = pm->FindPanel(UIHeroPanel::kPanelName);
  Panel* chests = pm->FindPanel(UILootChestOpening::kPanelName);
  Panel* zones = pm->FindPanel(UIZoneScreen::kPanelName);
  ASSERT_TRUE(hud && heroes && chests && zones);
  auto back = [&](Panel* from) {
    EXPECT_EQ(WidgetPress::Press(S(), "Canvas/" + from->GetNode().name + "/Header/BackButton"),
              WidgetPress::Results::CLICKED);
    Frames(1);
  };
  // No chest held, so the chest screen opens on its list rather than on a reveal.
  for (const char* kind : {"RT_Chest_Wooden", "RT_Chest_Iron", "RT_Chest_Ember"})
    if (auto* t = app->Assets().Get<ResourceType>(kind)) ResourceManager::Ins()->SetResource(t, 0);
  pm->ShowPanel(heroes);
  Frames(1);
  UIHeroPanel* screen = heroes->GetComponent<UIHeroPanel>();
  ASSERT_NE(screen, nullptr);
  screen->PressUnlock();  // a locked hero's button opens the chests
  Frames(1);
  ASSERT_TRUE(chests->IsOpen());
  back(chests);
  EXPECT_TRUE(heroes->IsOpen());
  EXPECT_FALSE(chests->IsOpen());
  back(heroes);
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_FALSE(heroes->IsOpen());
  // A screen opened straight from the game screen goes back to it.
  pm->ShowPanel(zones);
  Frames(1);
  back(zones);
  EXPECT_TRUE(hud->IsOpen());
  EXPECT_EQ(pm->CurrentPanel(), hud);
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
  // Nothing is pressed from here on.
  ASSERT_TRUE(PlayUntilAResult()) << "no wave result within five minutes";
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


// A win far below the zone's best adds a line to the result box: it must sit inside the box
// and clear of every other part, with the gem hint showing too (the most the box ever holds).
TEST_F(GameHudTest, TheCatchUpLineFitsInTheResultBoxClearOfTheRest) {
  GameManager* gm = GameManager::Ins();
  if (gm->IdleModeEnabled()) gm->ToggleIdleMode();
  WaveManager* wm = WaveManager::Ins();
  wm->SetWave(30, 0);  // the zone's best
  wm->SetWave(2, 0);
  ASSERT_TRUE(PlayUntilAResult()) << "no wave result within five minutes";
  ASSERT_TRUE(UIWinScreen::Ins()->won);
  ASSERT_EQ(wm->GetWaveCurrent(), 16);
  Frames(2);
  auto* view = S().FindObjectOfType<UIWinScreenView>();
  ASSERT_NE(view, nullptr);
  Text* line = view->CatchUpLine();
  ASSERT_TRUE(line->GetNode().ActiveInHierarchy());
  EXPECT_EQ(line->text, "Catching up: next wave 16");
  Node* box = &view->Frame()->GetNode();
  ASSERT_TRUE(box->Find("GemText")->ActiveInHierarchy());

  const Rect l = line->GetComponent<Widget>()->ScreenRect();
  const Rect b = view->Frame()->ScreenRect();
  EXPECT_TRUE(b.Contains({l.x, l.y}) && b.Contains({l.x + l.width, l.y + l.height})) << "inside the box";
  auto overlap = [](const Rect& p, const Rect& q) {
    return p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
  };
  for (const char* part : {"Title", "SkullLeft", "SkullRight", "HighestWave", "Payout", "GemText", "ButtonClaim",
                           "ButtonContinue", "Timer"}) {
    Node* n = box->Find(part);
    ASSERT_NE(n, nullptr) << part;
    EXPECT_FALSE(overlap(l, n->GetComponent<Widget>()->ScreenRect())) << part;
  }
}

bool Under(const Node* n, const Node* root) {
  for (; n; n = n->Parent())
    if (n == root) return true;
  return false;
}

// The wave result belongs to the game screen: a screen opened while it waits (the chest
// screen here) covers it and takes the taps meant for it; back on the game screen the result
// is there again, on top of everything the game screen shows.
TEST_F(GameHudTest, AScreenOpenedOverAWaitingResultCoversItUntilThePlayerIsBack) {
  GameManager* gm = GameManager::Ins();
  if (gm->IdleModeEnabled()) gm->ToggleIdleMode();
  UIWinScreen* result = UIWinScreen::Ins();
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(PlayUntilAResult()) << "no wave result within five minutes";
  Frames(2);
  auto* view = S().FindObjectOfType<UIWinScreenView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Shown());
  const Node* claim = &view->ClaimButton()->GetNode();
  const Rect r = view->ClaimButton()->GetComponent<Widget>()->ScreenRect();
  const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
  ASSERT_TRUE(Under(HitTestScreen(at).node, claim)) << "the claim button takes the tap on the game screen";

  PanelManager* pm = PanelManager::Ins();
  Panel* chests = pm->FindPanel(UILootChestOpening::kPanelName);
  ASSERT_NE(chests, nullptr);
  pm->ShowPanel(chests);
  Frames(30);
  const UIHit covered = HitTestScreen(at);
  ASSERT_TRUE(covered);
  EXPECT_TRUE(Under(covered.node, &chests->GetNode())) << covered.node->name;
  int resultDrawn = 0;
  for (const UIDrawItem& item : BuildUIDrawList())
    if (Under(item.node, &view->GetNode()) && item.color.a > 0.01f) ++resultDrawn;
  EXPECT_EQ(resultDrawn, 0) << "nothing of the result shows through the chest screen";

  pm->ShowPanel(GameHud::kPanelName);
  Frames(30);
  EXPECT_TRUE(result->GetNode().ActiveInHierarchy()) << "the result still waits for its claim";
  EXPECT_TRUE(Under(HitTestScreen(at).node, claim));
  // Drawn after every other part of the game screen (the boss overlay plays over it).
  const std::vector<UIDrawItem> drawn = BuildUIDrawList();
  const Node* hud = &GameHud::Ins()->GetNode();
  const Node* boss = S().Find(std::string(kHud) + "BossOverlay");
  ASSERT_NE(boss, nullptr);
  size_t lastResult = 0, lastOther = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Node* n = drawn[i].node;
    if (Under(n, &view->GetNode())) lastResult = i;
    else if (Under(n, hud) && !Under(n, boss)) lastOther = i;
  }
  ASSERT_GT(lastResult, 0u);
  EXPECT_GT(lastResult, lastOther) << "the result draws over the rest of the game screen";
}

}  // namespace
}  // namespace ev
