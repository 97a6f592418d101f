// The interface of the game scene: the game's sound rules, the canvas whose node carries the
// panel manager and the back-key handler, every screen, the game screen (HUD), the menu bar,
// the level-up banner and the terms pop-up; the "ui" and "screens" report sections.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallUi(GameSceneBuilder& b);
}  // namespace ev
