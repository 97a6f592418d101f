// Buffs, the generator, bugs and speed-ups: their managers in the game scene, and the
// script commands and report sections of the headless runner.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallBoost(GameSceneBuilder& b);
}  // namespace ev
