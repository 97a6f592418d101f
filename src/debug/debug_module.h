// Tester tools in the game scene: the autoplayer for balancing runs (--autoplay), with its
// "autoplay" report section.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallDebug(GameSceneBuilder& b);
}  // namespace ev
