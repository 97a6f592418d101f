// The fight loop's part of the game: wave counters, zones and the hero roster first (they
// load their state when created), then the camera, the spawner and the wave rewards, the
// zones' scenery, the result screen and boss overlay, and the game flow last; and its runner
// hooks (--idle, --waves, the result lines, the zone / equip / idle commands, the reports).
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallRun(GameSceneBuilder& b);
}  // namespace ev
