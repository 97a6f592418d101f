// Tapping's part of the game scene: the tap manager and the field's tap attack, both from
// authored templates when the content has them (the manager falls back to its defaults).
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallTapping(GameSceneBuilder& b);
}  // namespace ev
