/*
 * Opens and closes a screen by switching its CanvasGroup between visible with input and invisible
 * without, or, with FullyClose, by deactivating the node on close. Both directions set isOpen
 * first, so callbacks and views already see the new state, then run the one-time callbacks and
 * later notify the IPanelView components on the same node.
 */
#include "ui/panel.h"

#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace ev {

EV_REGISTER_COMPONENT(Panel, "Panel");

Panel* Panel::Create(Scene& scene, Node* parent, const std::string& name, bool canClosePanel, bool fullyClose) {
  Widget* w = Widget::Create(scene, parent, name);
  w->Stretch();
  w->GetNode().AddComponent<CanvasGroup>();
  auto* p = w->GetNode().AddComponent<Panel>();
  p->CanClosePanel = canClosePanel;
  p->FullyClose = fullyClose;
  // A new panel starts hidden but its node is left active.
  p->SetGroupVisible(false);
  return p;
}

Widget* Panel::Rect() const { return GetComponent<Widget>(); }

void Panel::Awake() {
  CanvasGroup* g = GetComponent<CanvasGroup>();
  if (!g) g = GetNode().AddComponent<CanvasGroup>();
  group = g;
}

void Panel::OnDisable() {
  // Callbacks still waiting at this point are dropped without being run.
  onOpen.clear();
  onClose.clear();
}

void Panel::RunOnce(std::vector<Callback>& list) {
  // Taken out first: a callback that registers another one means the next time.
  std::vector<Callback> due = std::move(list);
  // A moved-from vector has no guaranteed contents, so it is emptied before the callbacks can add
  // to it.
  list.clear();
  for (auto& cb : due)
    if (cb) cb();
}

void Panel::SetGroupVisible(bool visible) {
  CanvasGroup* g = group.Get();
  // Covers calls made before Awake has stored the group.
  if (!g) g = GetComponent<CanvasGroup>();
  if (!g) return;
  g->alpha = visible ? 1.0f : 0.0f;
  g->interactable = visible;
  g->blocksRaycasts = visible;
}

void Panel::OpenPanel() {
  isOpen = true;
  RunOnce(onOpen);
  // Only the group is shown here; a node that FullyClose deactivated is not activated by this
  // method.
  SetGroupVisible(true);
  // Layout and scrolling leave a hidden panel alone: brought up to date before anyone reads them.
  LayoutGroup::LayoutBelow(GetNode());
  std::vector<ScrollView*> scrolls;
  GetNode().GetComponentsInChildren<ScrollView>(scrolls);
  for (ScrollView* s : scrolls) s->Apply();
  NotifyShow();
}

void Panel::ClosePanel() {
  isOpen = false;
  // Must come before the node is deactivated, because OnDisable empties both callback lists.
  RunOnce(onClose);
  NotifyHide();
  if (FullyClose) GetNode().SetActive(false);
  else SetGroupVisible(false);
}

void Panel::NotifyShow() {
  for (auto* v : GetNode().GetComponents<IPanelView>()) v->ShowPanel();
}

void Panel::NotifyHide() {
  for (auto* v : GetNode().GetComponents<IPanelView>()) v->HidePanel();
}

void Panel::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  CanClosePanel = JsonGet<bool>(f, "CanClosePanel", CanClosePanel);
  FullyClose = JsonGet<bool>(f, "FullyClose", FullyClose);
}

}  // namespace ev
