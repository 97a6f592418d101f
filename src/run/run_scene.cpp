// The fight loop's part of the game scene: wave counters, zones and the hero roster first
// (they load their state when created), then the camera, the spawner and the wave rewards,
// the zones' scenery, the result screen and boss overlay, and the game flow last. Each
// manager's authored fields come from its prefab (P_<Name>); without one it starts with
// its defaults and says so.
#include "app/scene_assembly.h"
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

namespace ev {

namespace {
// The prefab's node when it carries T, else a bare node with a default T.
template <class T>
Node* CreateManager(Scene& scene, AssetDatabase& db, const std::string& prefabName, const std::string& nodeName,
                    Node* parent = nullptr) {
  Node* node = nullptr;
  if (const Prefab* p = db.Get<Prefab>(prefabName)) node = scene.Instantiate(*p, parent);
  if (node && node->GetComponent<T>()) return node;
  if (node) {
    Log::Warning("Prefab " + prefabName + " has no " + nodeName + " component; using the defaults");
    scene.Destroy(node);
  } else {
    Log::Warning("No prefab " + prefabName + " in the content; " + nodeName + " uses its defaults");
  }
  node = scene.CreateNode(nodeName, parent);
  node->AddComponent<T>();
  return node;
}

EV_SCENE_STEP(300, "run: wave counters, zones and heroes", [](Scene& scene, AssetDatabase& db) {
  CreateManager<WaveManager>(scene, db, "P_WaveManager", "WaveManager");
  CreateManager<AreaManager>(scene, db, "P_AreaManager", "AreaManager");
  CreateManager<HeroManager>(scene, db, "P_HeroManager", "HeroManager");
});

EV_SCENE_STEP(310, "run: camera", [](Scene& scene, AssetDatabase& db) {
  Node* node = nullptr;
  if (const Prefab* p = db.Get<Prefab>("P_FightCamera")) node = scene.Instantiate(*p);
  if (!node || !node->GetComponent<CameraController>()) {
    if (node) scene.Destroy(node);
    Log::Warning("No prefab P_FightCamera with a CameraController; using the defaults");
    node = scene.CreateNode("FightCamera");
    node->AddComponent<Camera2D>();
    node->AddComponent<CameraController>();
  }
});

EV_SCENE_STEP(320, "run: spawner and wave rewards", [](Scene& scene, AssetDatabase& db) {
  CreateManager<SpawnManager>(scene, db, "P_SpawnManager", "SpawnManager");
  CreateManager<WaveRewardManager>(scene, db, "P_WaveRewardManager", "WaveRewardManager");
});

EV_SCENE_STEP(330, "run: zone scenery", [](Scene& scene, AssetDatabase& db) {
  for (const Prefab* p : db.All<Prefab>())
    if (p->FindComponent("AreaEnvironment")) scene.Instantiate(*p);
});

EV_SCENE_STEP(340, "run: result screen and boss overlay", [](Scene& scene, AssetDatabase& db) {
  Canvas* canvas = Canvas::Create(scene, "RunCanvas", 40);
  Node* screen = CreateManager<UIWinScreen>(scene, db, "P_UIWinScreen", "UIWinScreen", &canvas->GetNode());
  if (!screen->GetComponent<Widget>()) {
    // Widgets laid out in code need the rectangle; a bare screen gets one now.
    screen->AddComponent<Widget>()->SetAnchor({0.5f, 0.5f}).SetSize({960, 700});
    screen->GetComponent<UIWinScreen>()->BuildWidgets();
  }
  screen->SetActive(false);  // hidden until a result
  CreateManager<UIBossOverlay>(scene, db, "P_UIBossOverlay", "UIBossOverlay", &canvas->GetNode());
});

EV_SCENE_STEP(350, "run: game flow", [](Scene& scene, AssetDatabase& db) {
  CreateManager<GameManager>(scene, db, "P_GameManager", "GameManager");
});
}  // namespace

}  // namespace ev
