#include "debug/debug_module.h"

#include <algorithm>

#include "debug/autoplayer.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "run/game_manager.h"

namespace ev {

namespace {
// --autoplay STRATEGY: the autoplayer plays the game scene; results claim themselves as in
// idle mode, so a run needs no other input.
void StartAutoplayer(Scene& scene, const AppOptions& options) {
  if (options.autoplay.empty()) return;
  const auto known = AutoplayStrategies();
  if (std::find(known.begin(), known.end(), options.autoplay) == known.end()) {
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    Log::Warning("Unknown autoplay strategy " + options.autoplay + " (known: " + list + "); playing without it");
    return;
  }
  auto* player = scene.CreateNode("Autoplayer")->AddComponent<Autoplayer>();
  player->Strategy = options.autoplay;
  player->Moves = AutoplayMoves(options.autoplay);
  player->PrintLines = !options.quiet;
  if (GameManager* gm = GameManager::Ins(); gm && !gm->IdleModeEnabled()) gm->ToggleIdleMode();
}
}  // namespace

void InstallDebug(GameSceneBuilder& b) {
  RunnerHooks& hooks = b.Runner();
  hooks.AddSetup(StartAutoplayer);
  hooks.AddReportSection("autoplay", [](Scene& scene) -> nlohmann::json {
    Autoplayer* player = scene.FindObjectOfType<Autoplayer>(true);
    return player ? player->Report() : nlohmann::json();
  });
}

}  // namespace ev
