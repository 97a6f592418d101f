/*
 * Keeps enabled canvases in a live list that gives the drawing order and decides how long the
 * pointer hit test stays installed on Input. A canvas joins on enable and leaves on disable; its
 * Update runs pointer input and its LateUpdate lays out its groups.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/asset_database.h"
#include "engine/frame_timing.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/live_list.h"
#include "engine/scene.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"

namespace ev {

EV_REGISTER_COMPONENT(Canvas, "Canvas");

Canvas* Canvas::Create(Scene& scene, const std::string& name, int order) {
  Node* n = scene.CreateNode(name);
  n->AddComponent<Widget>()->Stretch();
  auto* c = n->AddComponent<Canvas>();
  c->sortingOrder = order;
  return c;
}

std::vector<Canvas*> Canvas::Enabled() {
  std::vector<Canvas*> out = LiveList<Canvas>::All();
  // The stable sort leaves canvases of equal order in their live-list sequence.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::Awake() {
  // Create has already added a Widget by now; a canvas set up another way may not have one.
  auto* w = GetComponent<Widget>();
  if (!w) w = GetNode().AddComponent<Widget>();
  w->Stretch();
}

void Canvas::OnEnable() {
  LiveList<Canvas>::Add(this);
  LayoutGroup::CanvasesChanged();
  Input::uiHitTest = [](Vec2 screen) { return static_cast<bool>(HitTestScreen(screen)); };
}

void Canvas::OnDisable() {
  LiveList<Canvas>::Remove(this);
  LayoutGroup::CanvasesChanged();
  // The hit test is shared, so it goes only with the last enabled canvas; the removal above must
  // come first.
  if (LiveList<Canvas>::All().empty()) Input::uiHitTest = nullptr;
}

void Canvas::Update() { UIInput::ProcessFrame(); }

void Canvas::LateUpdate() {
  FrameTiming::Scope measured(FrameTiming::Phase::LAYOUT);
  LayoutGroup::LayoutCanvas(GetNode());
}

void Canvas::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  sortingOrder = JsonGet<int>(f, "sortingOrder", sortingOrder);
}

}  // namespace ev
