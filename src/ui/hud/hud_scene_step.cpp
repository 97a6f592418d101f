// Builds the game screen once the panel manager, the result screen logic and the game flow
// exist. The result screen's own plain widgets are hidden: the game screen shows it.
#include "app/scene_assembly.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "run/ui_win_screen.h"
#include "ui/hud/game_hud.h"

namespace ev {

namespace {
EV_SCENE_STEP(650, "ui: game screen", [](Scene& scene, AssetDatabase& db) {
  if (scene.FindObjectOfType<GameHud>(true)) return;
  GameHud::Create(scene, db);
  if (UIWinScreen* logic = scene.FindObjectOfType<UIWinScreen>(true)) {
    auto* veil = logic->GetNode().GetComponent<CanvasGroup>();
    if (!veil) veil = logic->GetNode().AddComponent<CanvasGroup>();
    veil->alpha = 0;
    veil->blocksRaycasts = false;
    veil->interactable = false;
  }
});
}  // namespace

}  // namespace ev
