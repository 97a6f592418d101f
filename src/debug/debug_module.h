// Tester tools in the game scene: the debug menu (only with --debug or in a debug build), the
// tester script commands that do what its buttons do (grant, grant_exp, grant_prestige,
// complete_task, time_away, reset_progress, delete_data), the
// autoplayer for balancing runs (--autoplay), and the "debug" and "autoplay" report sections.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallDebug(GameSceneBuilder& b);
}  // namespace ev
