#include "run/run_module.h"

#include "engine/game_module.h"
#include "engine/process_reset.h"
#include "run/run_links.h"
#include "engine/manager_factory.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"
#include "run/area_environment.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/hero_manager.h"
#include "run/spawn_manager.h"
#include "run/ui_boss_overlay.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "run/wave_reward_manager.h"
#include "run/zone_wave_records.h"

namespace ev {

void RegisterRunHooks(RunnerHooks& hooks);  // run_hooks.cpp

namespace {
EV_PROCESS_RESET("run", [] {
  RunLinks::Reset();
  AreaManager::CurrentAreaIndex = 0;
});
}  // namespace

namespace {
void CreateCamera(Scene& scene, AssetDatabase& db) {
  Node* node = nullptr;
  if (const Prefab* p = db.Get<Prefab>("P_FightCamera")) node = scene.Instantiate(*p);
  if (node && node->GetComponent<CameraController>()) return;
  if (node) scene.Destroy(node);
  Log::Warning("No prefab P_FightCamera with a CameraController; using the defaults");
  node = scene.CreateNode("FightCamera");
  node->AddComponent<Camera2D>();
  node->AddComponent<CameraController>();
}

void CreateResultScreenAndBossOverlay(Scene& scene, AssetDatabase& db) {
  Canvas* canvas = Canvas::Create(scene, "RunCanvas", 40);
  // Logic only: the game screen's view draws it. Its node is active while a result is shown.
  Node* screen = CreateManager<UIWinScreen>(scene, db, "P_UIWinScreen", "UIWinScreen", &canvas->GetNode());
  screen->SetActive(false);
  CreateManager<UIBossOverlay>(scene, db, "P_UIBossOverlay", "UIBossOverlay", &canvas->GetNode());
}
}  // namespace

void InstallRun(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  // The counters, zones and roster load their state when created: everything after reads it.
  CreateManager<WaveManager>(scene, db, "P_WaveManager", "WaveManager");
  CreateManager<AreaManager>(scene, db, "P_AreaManager", "AreaManager");
  CreateManager<HeroManager>(scene, db, "P_HeroManager", "HeroManager");
  scene.CreateNode("ZoneWaveRecords")->AddComponent<ZoneWaveRecords>();  // follows the two above
  CreateCamera(scene, db);
  CreateManager<SpawnManager>(scene, db, "P_SpawnManager", "SpawnManager");
  CreateManager<WaveRewardManager>(scene, db, "P_WaveRewardManager", "WaveRewardManager");
  for (const Prefab* p : db.All<Prefab>())
    if (p->FindComponent("AreaEnvironment")) scene.Instantiate(*p);  // the zones' scenery
  CreateResultScreenAndBossOverlay(scene, db);
  // The game flow last: it starts the first wave with every other manager in place.
  CreateManager<GameManager>(scene, db, "P_GameManager", "GameManager");
  RegisterRunHooks(b.Runner());
}

}  // namespace ev
