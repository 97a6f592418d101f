// The game scene is the modules below, installed in this order into one scene.
#pragma once
#include <vector>

#include "engine/game_module.h"

namespace ev {

const std::vector<GameModule>& GameModules();
// Installs every module into an empty scene, adding their hooks to the runner.
void BuildGameScene(Scene& scene, AssetDatabase& assets, RunnerHooks& runner,
                    const std::vector<GameModule>& extraModules = {});
// Registers the builders of every scene (the game scene bound to this runner).
void RegisterScenes(RunnerHooks& runner, const std::vector<GameModule>& extraModules = {});
// The hooks every scene's runner has: the stored records and preferences, tap, hold,
// advance_clock, clock_back, key and quit, and the engine's own.
void RegisterRunnerBasics(RunnerHooks& runner);

}  // namespace ev
