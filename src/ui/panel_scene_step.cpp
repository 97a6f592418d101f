// The interface root of the game scene: one canvas whose node carries the PanelManager and
// the back-key handler, so every direct child with a Panel is a panel. Screens built by later
// steps (orders 610-699) hang their panels under PanelManager::Ins()->GetNode(). The "ui"
// report section says which scene runs and which panels are open.
#include "app/headless_hooks.h"
#include "app/scene_assembly.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "run/run_links.h"
#include "ui/android_input_handler.h"
#include "ui/panel_manager.h"

namespace ev {
namespace {
EV_SCENE_STEP(605, "ui: canvas and panel manager", [](Scene& scene, AssetDatabase&) {
  if (scene.FindObjectOfType<PanelManager>(true)) return;
  Canvas* canvas = Canvas::Create(scene, "Canvas", 10);
  canvas->GetNode().AddComponent<PanelManager>();
  canvas->GetNode().AddComponent<AndroidInputHandler>();
  // The game flow asks for panels by name through its links.
  RunLinks::SetPanelOpener([](const std::string& name) {
    if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(name);
  });
});

// The game HUD is the start panel unless a screen chose another.
EV_SCENE_STEP(699, "ui: start panel", [](Scene&, AssetDatabase&) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm || pm->StartPanel()) return;
  for (Panel* p : pm->PanelList())
    if (p->GetNode().name == std::string(PanelManager::kPrefix) + "Game HUD") return pm->SetStartPanel(p);
});

EV_HEADLESS_HOOKS([] {
  HeadlessHooks::AddReportSection("ui", [](Scene& scene) {
    nlohmann::json out = {{"scene", scene.Name()}};
    PanelManager* pm = PanelManager::Ins();
    if (!pm) return out;
    nlohmann::json open = nlohmann::json::array();
    for (Panel* p : pm->PanelList())
      if (p->IsOpen()) open.push_back(p->GetNode().name);
    out["open_panels"] = open;
    out["current_panel"] = pm->CurrentPanel() ? pm->CurrentPanel()->GetNode().name : "";
    return out;
  });
});
}  // namespace
}  // namespace ev
