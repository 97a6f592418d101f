#include "app/game_modules.h"

#include "combat/combat_module.h"
#include "combat/tapping/tapping_module.h"
#include "debug/debug_module.h"
#include "economy/economy_module.h"
#include "engine/engine_module.h"
#include "engine/scene.h"
#include "liveops/liveops_module.h"
#include "liveops/tournament/tournament_module.h"
#include "production/boost/boost_module.h"
#include "production/production_module.h"
#include "research/research_module.h"
#include "run/run_module.h"
#include "ui/launch/launch_scenes.h"
#include "ui/launch/scene_loader.h"
#include "ui/ui_module.h"

namespace ev {

const std::vector<GameModule>& GameModules() {
  static const std::vector<GameModule> modules = {
      // The ledger first: every later manager reads or pays resources when it loads.
      {"economy", InstallEconomy},
      {"research", InstallResearch},
      {"combat", InstallCombat},
      // The run loads its counters, zones and heroes, and its game flow starts the first wave.
      {"run", InstallRun},
      // Buffs before anything reads a stat through them; the generator restores its level buffs.
      {"boost", InstallBoost},
      // Stations load their queues and piles follow the zone: after the run's managers.
      {"production", InstallProduction},
      {"engine", InstallEngine},
      // Tasks, the event, the tutorial and notifications read the run's counters.
      {"liveops", InstallLiveOps},
      // Tournaments swap the run's counters and zone: after the run, before the interface.
      {"tournament", InstallTournament},
      // The interface last: its screens show what the managers above hold.
      {"ui", InstallUi},
      {"tapping", InstallTapping},
      // Tester tools see every subsystem above.
      {"debug", InstallDebug},
  };
  return modules;
}

void BuildGameScene(Scene& scene, AssetDatabase& assets, RunnerHooks& runner,
                    const std::vector<GameModule>& extraModules) {
  GameSceneBuilder builder(scene, assets, runner);
  InstallModules(builder, GameModules());
  InstallModules(builder, extraModules);
}

void RegisterScenes(RunnerHooks& runner, const std::vector<GameModule>& extraModules) {
  Scenes::RegisterBuilder(Scenes::kTitle, BuildTitleScene);
  Scenes::RegisterBuilder(Scenes::kIntro, BuildStoryScene);
  Scenes::RegisterBuilder(Scenes::kMain,
                          [&runner, extraModules](Scene& scene, AssetDatabase& assets) {
    BuildGameScene(scene, assets, runner, extraModules);
  });
}

}  // namespace ev
