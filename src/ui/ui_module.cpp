#include "ui/ui_module.h"

#include <nlohmann/json.hpp>

#include "engine/game_module.h"
#include "engine/process_reset.h"
#include "ui/launch/scene_loader.h"
#include "engine/prefab.h"
#include "engine/presentation/audio_player.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "run/run_links.h"
#include "ui/android_input_handler.h"
#include "ui/audio/game_audio.h"
#include "ui/hud/game_hud.h"
#include "ui/liveops/liveops_views.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "ui/production/ui_production_screen.h"
#include "ui/settings/ui_settings_panel.h"
#include "ui/tournament/tournament_screens.h"
#include "ui/ui_go_back.h"
#include "ui/ui_scene_parts.h"

namespace ev {

namespace {
EV_PROCESS_RESET("ui", [] {
  Scenes::Reset();
  AndroidInputHandler::TriggeredMethod = false;
  AndroidInputHandler::TutorialActive = nullptr;
  UISettingsPanel::PushNotesToggle = nullptr;
});

// The sound rules join the scene's sound player so the stored switches apply from the first frame.
void AddGameAudio(Scene& scene, AssetDatabase& db) {
  if (scene.FindObjectOfType<GameAudio>(true)) return;
  AudioPlayer* player = scene.FindObjectOfType<AudioPlayer>(true);
  Node* node = player ? &player->GetNode() : scene.CreateNode("AudioPlayer");
  if (!player) node->AddComponent<AudioPlayer>();
  auto* audio = node->AddComponent<GameAudio>();
  if (auto* settings = db.Get<Prefab>("P_GameAudio"))
    if (const json* fields = settings->FindComponent("GameAudio")) audio->Deserialize(*fields, db);
  audio->LoadVolumeSettings();
}

// One canvas whose node carries the PanelManager and the back-key handler: every direct child
// with a Panel is a panel, and the screens built after hang their panels under it.
void AddPanelRoot(Scene& scene) {
  if (scene.FindObjectOfType<PanelManager>(true)) return;
  Canvas* canvas = Canvas::Create(scene, "Canvas", 10);
  canvas->GetNode().AddComponent<PanelManager>();
  canvas->GetNode().AddComponent<AndroidInputHandler>();
  // The game flow asks for panels by name through its links.
  RunLinks::SetPanelOpener([](const std::string& name) {
    if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(name);
  });
}

// The game screen, with the views of the result screen and the boss overlay.
void AddGameScreen(Scene& scene, AssetDatabase& db) {
  if (!scene.FindObjectOfType<GameHud>(true)) GameHud::Create(scene, db);
}

// The fight's looks and feedback (fighter looks, shakes and banners, the overlay text
// layout): after the game screen, so the layout runs after the overlays have moved.
void AddFightPresentation(Scene& scene, AssetDatabase& db) {
  if (const Prefab* p = db.Get<Prefab>("P_FightPresentation")) scene.Instantiate(*p);
  else Log::Warning("No P_FightPresentation; the fight shows no fighter looks or feedback");
}

void AddSettingsScreen(Scene& scene) {
  UISettingsPanel::ApplyStoredSettings();
  if (PanelManager* pm = PanelManager::Ins()) UISettingsPanel::Create(scene, &pm->GetNode());
}

// Above everything else; the settings' opt-out button opens it at the opt-out screen.
void AddTermsOfUse(Scene& scene) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return;
  UITermsOfUse* terms = UITermsOfUse::Create(scene, &pm->GetNode());
  if (UISettingsPanel* s = UISettingsPanel::Ins())
    if (auto* back = s->GetComponent<UIGoBack>()) back->PanelsToCheck.emplace_back(terms->MyPanel());
}

// The game HUD is the start panel unless a screen chose another.
void ChooseStartPanel() {
  PanelManager* pm = PanelManager::Ins();
  if (!pm || pm->StartPanel()) return;
  for (Panel* p : pm->PanelList())
    if (p->GetNode().name == std::string(PanelManager::kPrefix) + "Game HUD") return pm->SetStartPanel(p);
}

void RegisterUiReport(RunnerHooks& hooks) {
  hooks.AddReportSection("ui", [](Scene& scene) {
    nlohmann::json out = {{"scene", scene.Name()}};
    PanelManager* pm = PanelManager::Ins();
    if (!pm) return out;
    nlohmann::json open = nlohmann::json::array();
    for (Panel* p : pm->PanelList())
      if (p->IsOpen()) open.push_back(p->GetNode().name);
    out["open_panels"] = open;
    out["current_panel"] = pm->CurrentPanel() ? pm->CurrentPanel()->GetNode().name : "";
    return out;
  });
}
}  // namespace

void InstallUi(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  AddGameAudio(scene, db);
  AddPanelRoot(scene);  // before every screen: they hang under it
  BuildResearchScreens(scene, db);
  BuildPremiumStore(scene, db);
  BuildHeroScreen(scene, db);
  BuildZoneScreen(scene, db);
  BuildProductionScreen(scene);
  BuildChestScreen(scene, db);
  BuildGeneratorScreen(scene, db);
  AddGameScreen(scene, db);  // after the screens its buttons open
  BuildBoostHud(scene, db);
  AddFightPresentation(scene, db);
  AddSettingsScreen(scene);
  BuildSettingsScreens(scene);
  BuildLiveOpsScreens(scene, db);
  BuildMainMenuBar(scene, db);  // finds its panels by name: after every screen
  BuildLiveOpsOverlays(scene, db);
  BuildChestNotifier(scene, db);
  BuildBugOffer(scene, db);
  BuildLevelUpFanfare(scene, db);
  BuildTournamentScreens(scene, db);  // on the game screen and above the menu bar
  BuildOfflineGainsPanel(scene);  // a pop-up: over the screens and the menu bar
  AddTermsOfUse(scene);  // above everything else
  ChooseStartPanel();
  RegisterUiReport(b.Runner());
  RegisterScreensReport(b.Runner());
  RegisterChestHooks(b.Runner());
  RegisterBoostUiHooks(b.Runner());
  RegisterSettingsHooks(b.Runner());
}

}  // namespace ev
