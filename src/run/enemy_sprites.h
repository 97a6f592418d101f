// The zones' enemies are looked over for their pictures when a game starts: an enemy whose
// sprite names no file, or a file that holds no picture, is told once (the enemy, its zone
// and the file) and fights on drawn as the placeholder. A headless run says so too, though it
// draws nothing, so bad content shows up in the runner's output and not only in a window.
#pragma once
#include <vector>

namespace ev {

class HeroesAreaInfo;
class SpriteFiles;

// Warns for each (enemy, sprite) of the zones with a bad picture; returns how many it told.
int CheckEnemySprites(const std::vector<HeroesAreaInfo*>& zones, SpriteFiles& files);

}  // namespace ev
