// Production's part of the game: the timer keeper, the stations, the resource piles with
// their drones and the earnings-while-away panel's logic; and its runner hooks (the queue,
// collect and claim_offline commands, the production and offline reports).
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallProduction(GameSceneBuilder& b);
}  // namespace ev
