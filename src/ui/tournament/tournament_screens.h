// The tournament's part of the game scene's interface: on the game screen the tournament
// button, the banner and the upgrades button; the tournament screen, the reward panel and
// the outdated-build prompt; and the menu lock (while a tournament is played only "events",
// "heroes", "premium", "chests" and "event_upgrades" stay in the menu bar; otherwise
// "event_upgrades" is hidden; joining and leaving close the reward offer). Built after the game
// screen and the menu bar.
#pragma once

namespace ev {
class Scene;
class AssetDatabase;
void BuildTournamentScreens(Scene& scene, AssetDatabase& db);
}  // namespace ev
