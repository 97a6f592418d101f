// Research's part of the game: the research manager, the research, tracks and player-stat
// report sections, and the commands that buy research and prestige a track as the buttons do.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallResearch(GameSceneBuilder& b);
}  // namespace ev
