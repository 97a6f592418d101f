// What the engine adds to every scene's runner and to the game scene: the sound player, the
// press command (a widget's button or toggle by its path), the platform's quit and opened
// pages, and the silent audio device pointed at the content's sounds.
#pragma once

namespace ev {
class GameSceneBuilder;
class RunnerHooks;
// The runner hooks that every scene has (the launch screens too).
void RegisterEngineHooks(RunnerHooks& hooks);
void InstallEngine(GameSceneBuilder& b);
}  // namespace ev
