/*
 * Switches between panels and moves the sliding ones. Start closes every collected panel and then
 * opens the start panel; later switches go through the four-argument ShowPanel, which updates
 * current and previous, closes the others and opens the target. Slides begun there are advanced by
 * Update, which also closes the outgoing panel. A panel must therefore leave the slide list before
 * it is reopened, or its old slide would close it again.
 */
#include "ui/panel_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/widget.h"

namespace ev {

// The event belongs to no instance, so listeners can subscribe before a PanelManager exists.
Event<Panel*>& PanelManager::OnPanelOpened() {
  static Event<Panel*> e;
  return e;
}

Event<Panel*>& PanelManager::OnPanelClosed() {
  static Event<Panel*> e;
  return e;
}

void PanelManager::Awake() {
  SetIns(this);
  AddExtraRoot(&GetNode());
}

void PanelManager::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void PanelManager::AddExtraRoot(Node* root) {
  if (!root) return;
  for (auto& r : extraRoots)
    if (r.Get() == root) return;
  extraRoots.push_back(root);
  CollectPanels();
}

// Builds a fresh list instead of appending: empty references fall out, and a panel that is both a
// root's child and registered is listed once, at its place among the children.
void PanelManager::CollectPanels() {
  std::vector<Ref<Panel>> found;
  auto add = [&found](Panel* p) {
    if (!p) return;
    for (auto& f : found)
      if (f.Get() == p) return;
    found.push_back(p);
  };
  for (auto& r : extraRoots)
    if (Node* root = r.Get())
      for (Node* child : root->Children()) add(child->GetComponent<Panel>());
  for (auto& r : registered) add(r.Get());
  panels = std::move(found);
}

void PanelManager::RegisterPanel(Panel* panel) {
  if (!panel) return;
  for (auto& p : panels)
    if (p.Get() == panel) return;
  registered.push_back(panel);
  panels.push_back(panel);
  // Before Start a registered panel is only listed; the loop in Start closes it with the rest.
  if (started) {
    panel->GetNode().SetActive(true);
    HidePanel(panel);
  }
}

std::vector<Panel*> PanelManager::PanelList() const {
  std::vector<Panel*> out;
  for (auto& p : panels)
    if (Panel* panel = p.Get()) out.push_back(panel);
  return out;
}

void PanelManager::Start() {
  CollectPanels();
  started = true;
  for (Panel* p : PanelList()) {
    p->GetNode().SetActive(true);
    HidePanel(p);
  }
  if (Panel* sp = startPanel.Get()) {
    ShowPanelKeepOthers(sp);
    // ShowPanelKeepOthers sets the current panel only when CanClosePanel is on; the start panel
    // becomes current either way.
    currentPanel = sp;
  }
}

Panel* PanelManager::GetPanel(const std::string& name) const {
  for (Panel* p : PanelList())
    if (p->GetNode().name.find(name) != std::string::npos) return p;
  return nullptr;
}

Panel* PanelManager::FindPanel(const std::string& name) const {
  const std::string prefixed = kPrefix + name;
  for (Panel* p : PanelList()) {
    const std::string& n = p->GetNode().name;
    if (n == name || n == prefixed) return p;
  }
  if (reportedNames.insert(name).second) Log::Warning("No panel named \"" + name + "\"; nothing shown");
  return nullptr;
}

void PanelManager::ShowPanel(const std::string& name) {
  if (Panel* p = FindPanel(name)) ShowPanel(p);
}

void PanelManager::ShowPanelKeepOthers(const std::string& name) {
  if (Panel* p = FindPanel(name)) ShowPanelKeepOthers(p);
}

void PanelManager::ShowPanelBackwards(const std::string& name) {
  if (Panel* p = FindPanel(name)) ShowPanel(p, true, true, -1);
}

void PanelManager::ShowLastPanel(bool animate) {
  Panel* p = lastPanel.Get();
  if (!p) return Log::Info("No previous panel to go back to");
  ShowPanel(p, true, animate, -1);
}

void PanelManager::GoBack(const Panel* from, const std::string& fallback) {
  Panel* target = from && from == currentPanel.Get() ? lastPanel.Get() : nullptr;
  // lastPanel can equal the current panel, for example after the current one is shown a second
  // time. Going back would then lead nowhere, so the fallback is used.
  if (!target || target == from) target = FindPanel(fallback);
  if (!target) return;
  ShowPanel(target);
  // ShowPanel may just have stored the screen being left as lastPanel.
  lastPanel.Reset();
}

void PanelManager::Open(Panel* panel) {
  if (panel->FullyClose) panel->GetNode().SetActive(true);
  panel->OpenPanel();
  OnPanelOpened().Raise(panel);
}

void PanelManager::ShowPanel(Panel* panel, bool disableOthers, bool animate, int direction) {
  if (!panel) return Log::Warning("ShowPanel was called without a panel");
  Panel* wasCurrent = currentPanel.Get();
  if (panel->CanClosePanel) {
    lastPanel = wasCurrent;
    currentPanel = panel;
  }
  lastOpened = panel;

  if (disableOthers) {
    for (Panel* other : PanelList()) {
      if (other == panel) continue;
      // With direction 1 and both widths 1000, the incoming panel moves from x 1000 to 0 and this
      // one from 0 to -1000; direction -1 mirrors both.
      if (animate && other == wasCurrent && other->IsOpen()) {
        // The panel that was current slides out the other way and closes at the end.
        StartSlide(other, 0.0f, -direction * Width(other), true);
      } else {
        CancelSlide(other);
        // Reached by panels that are already closed too, so OnPanelClosed is also raised for them.
        HidePanelKeepCurrent(other);
      }
    }
  }

  if (animate) {
    const float from = direction * Width(panel);
    Open(panel);
    StartSlide(panel, from, 0.0f, false);
  } else {
    // Drops a slide that may still be carrying this panel out and puts it back at x 0, so that
    // Update does not close it after this opening.
    CancelSlide(panel);
    Open(panel);
  }
}

void PanelManager::HidePanel(Panel* panel) {
  if (!panel) return;
  CancelSlide(panel);
  panel->ClosePanel();
  OnPanelClosed().Raise(panel);
  lastOpened.Reset();
  if (panel->CanClosePanel && currentPanel.Get() == panel) currentPanel = lastPanel.Get();
}

void PanelManager::HidePanel(const std::string& name) {
  if (Panel* p = FindPanel(name)) HidePanel(p);
}

void PanelManager::HidePanelKeepCurrent(Panel* panel) {
  if (!panel) return;
  panel->ClosePanel();
  OnPanelClosed().Raise(panel);
}

float PanelManager::Width(Panel* panel) {
  Widget* w = panel ? panel->Rect() : nullptr;
  return w ? w->CanvasRect().width : 0.0f;
}

void PanelManager::SetSlideX(Panel* panel, float x) {
  if (Widget* w = panel ? panel->Rect() : nullptr) w->anchoredPosition.x = x;
}

void PanelManager::StartSlide(Panel* panel, float from, float to, bool closeAtEnd) {
  // Keeps at most one slide per panel. It also resets x to 0, so the starting position has to be
  // set afterwards.
  CancelSlide(panel);
  SetSlideX(panel, from);
  slides.push_back({panel, from, to, 0.0f, closeAtEnd});
}

void PanelManager::CancelSlide(Panel* panel) {
  auto it = std::find_if(slides.begin(), slides.end(), [panel](const Slide& s) { return s.panel.Get() == panel; });
  if (it == slides.end()) return;
  slides.erase(it);
  SetSlideX(panel, 0.0f);
}

bool PanelManager::IsSliding(const Panel* panel) const {
  return std::any_of(slides.begin(), slides.end(), [panel](const Slide& s) { return s.panel.Get() == panel; });
}

void PanelManager::Update() {
  if (slides.empty()) return;
  // Works on a copy while slides is refilled with the unfinished ones. Closing waits until after
  // the loop, because its callbacks and events may start or cancel slides.
  std::vector<Slide> due = slides;
  slides.clear();
  std::vector<Panel*> finishedOut;
  for (Slide& s : due) {
    Panel* p = s.panel.Get();
    if (!p) continue;
    // At speed 3 and frames of 0.1 s, t goes 0.3, 0.6, 0.9, 1.2; the fourth step is clamped to the
    // end position and finishes the slide.
    s.t += static_cast<float>(Time::deltaTime) * animationSpeed;
    SetSlideX(p, Lerp(s.from, s.to, Clamp01(s.t)));
    if (s.t < 1.0f) slides.push_back(s);
    else if (s.closeAtEnd) finishedOut.push_back(p);
  }
  for (Panel* p : finishedOut) {
    // Closed where it ended, then put back in place for its next opening.
    HidePanelKeepCurrent(p);
    SetSlideX(p, 0.0f);
  }
}

}  // namespace ev
