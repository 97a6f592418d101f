// The interface root of the game scene: one canvas whose node carries the PanelManager, so
// every direct child with a Panel is a panel. Screens built by later steps (orders 610-699)
// hang their panels under PanelManager::Ins()->GetNode().
#include "app/scene_assembly.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "ui/panel_manager.h"

namespace ev {
namespace {
EV_SCENE_STEP(605, "ui: canvas and panel manager", [](Scene& scene, AssetDatabase&) {
  if (scene.FindObjectOfType<PanelManager>(true)) return;
  Canvas* canvas = Canvas::Create(scene, "Canvas", 10);
  canvas->GetNode().AddComponent<PanelManager>();
});
}  // namespace
}  // namespace ev
