// The interface over live operations: the task bar on the game screen, the mining-event
// screen with the event button's mark and countdown on the menu bar, the tutorial overlay
// and the review question; and the links the other screens ask of them (the settings'
// notifications switch, the back key while the tutorial holds the screen).
#pragma once

namespace ev {

class Scene;
class AssetDatabase;

// Before the main menu bar (the event screen gets its menu button).
void BuildLiveOpsScreens(Scene& scene, AssetDatabase& db);
// After the menu bar: the event button's mark, the tutorial overlay and the review question on top.
void BuildLiveOpsOverlays(Scene& scene, AssetDatabase& db);

}  // namespace ev
