// Combat's part of the game scene: the entity registry, the floating texts, the object pool
// and the scene's physics world.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallCombat(GameSceneBuilder& b);
}  // namespace ev
