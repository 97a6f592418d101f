/*
 * Walks each canvas's nodes depth first, carrying layout rectangle, drawing transform, alpha,
 * raycast flags and clip down from parent to child. The draw list and the hit test both run on
 * this one walk: the first goes through the canvases forwards and appends items, the second goes
 * backwards and keeps the last match. Layout stays unscaled throughout, and poses and node scales
 * enter through the mapping alone.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/screen_layout.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"

namespace ev {

namespace {
// x' = k * x + t per axis: how layout positions map to drawn positions.
struct Mapping {
  float kx = 1, ky = 1, tx = 0, ty = 0;
  Rect Apply(const Rect& r) const { return {kx * r.x + tx, ky * r.y + ty, kx * r.width, ky * r.height}; }
  // Expands k * (inner.k * x + inner.t) + t, so the inner mapping acts on the point first.
  Mapping Then(const Mapping& inner) const {  // this after inner
    return {kx * inner.kx, ky * inner.ky, kx * inner.tx + tx, ky * inner.ty + ty};
  }
};

// Scales about the pivot, which stays put because px * s + (px - px * s) is px again; the offset
// is then added. With x 100, width 200, pivot 0.5 and scale 2, px is 200 and the shift -200, so
// the edges 100 and 300 go to 0 and 400.
Mapping PoseMapping(const Widget& w, const Rect& r) {
  Vec3 s = w.GetNode().LocalScale();
  float sx = s.x * w.pose.scale.x, sy = s.y * w.pose.scale.y;
  float px = r.x + r.width * w.pivot.x, py = r.y + r.height * w.pivot.y;
  return {sx, sy, px - px * sx + w.pose.offset.x, py - py * sy + w.pose.offset.y};
}

// Rectangles that don't overlap give a zero size rather than a negative one, and Contains then
// rejects every point.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct State {
  Rect layout;
  Mapping map;
  float alpha = 1;
  bool interactable = true, blocks = true, clipped = false;
  Rect clip;
};

// The state is passed by value, so what a node changes reaches its own subtree and not its
// siblings. A node without an enabled widget hands its parent's layout and mapping on to its
// children.
void VisitNode(Node& n, State st, const std::function<void(const WidgetVisit&)>& visit) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  for (auto* g : n.GetComponents<CanvasGroup>()) {
    if (!g->Enabled()) continue;
    st.alpha *= g->alpha;
    st.interactable = st.interactable && g->interactable;
    st.blocks = st.blocks && g->blocksRaycasts;
  }
  auto* w = n.GetComponent<Widget>();
  if (w && w->Enabled()) {
    st.layout = w->ComputeRect(st.layout);
    // The parent's mapping stays outermost: this widget's pose is given in layout units, which the
    // scales above then enlarge or shrink.
    st.map = st.map.Then(PoseMapping(*w, st.layout));
    st.alpha *= w->pose.alpha;
    WidgetVisit v;
    v.node = &n;
    v.widget = w;
    v.rect = st.map.Apply(st.layout);
    v.alpha = st.alpha;
    v.scale = st.map.ky;
    v.interactable = st.interactable;
    v.blocksRaycasts = st.blocks;
    v.clipped = st.clipped;
    v.clip = st.clip;
    visit(v);
    // Set after the visit, so the viewport clips what is below it but not the scroll view's own
    // graphics. Nested viewports narrow the clip to their overlap.
    if (auto* sv = n.GetComponent<ScrollView>(); sv && sv->Enabled()) {
      st.clip = st.clipped ? Intersect(st.clip, v.rect) : v.rect;
      st.clipped = true;
    }
  }
  for (Node* ch : n.Children()) VisitNode(*ch, st, visit);
}

bool Contains(const Rect& r, Vec2 p) { return r.width > 0 && r.height > 0 && r.Contains(p); }
}  // namespace

void VisitWidgets(const Canvas& canvas, const std::function<void(const WidgetVisit&)>& visit) {
  State st;
  st.layout = {0, 0, ScreenLayout::kReferenceWidth, ScreenLayout::kReferenceHeight};
  VisitNode(canvas.GetNode(), st, visit);
}

UIHit HitTestCanvas(Vec2 p) {
  auto canvases = Canvas::Enabled();
  // Back to front in reverse: the canvas drawn last is asked first, and the first one with a
  // target ends the search.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Node* top = nullptr;
    VisitWidgets(**it, [&](const WidgetVisit& v) {
      if (!v.blocksRaycasts || !Contains(v.rect, p)) return;
      if (v.clipped && !Contains(v.clip, p)) return;
      bool target = false;
      for (auto& c : v.node->Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) target = true;
        if (dynamic_cast<Selectable*>(c.get())) target = true;
      }
      // Later visits are drawn over earlier ones, so overwriting leaves the topmost target.
      if (target) top = v.node;
    });
    if (top) {
      UIHit hit;
      hit.node = top;
      // The control and the scroll view are looked for separately on the way up, so a button
      // inside a scroll view reports both. The nearest of each wins.
      for (Node* n = top; n; n = n->Parent()) {
        if (!hit.selectable)
          if (auto* s = n->GetComponent<Selectable>(); s && s->Enabled()) hit.selectable = s;
        if (!hit.scrollView)
          if (auto* sv = n->GetComponent<ScrollView>(); sv && sv->Enabled()) hit.scrollView = sv;
      }
      return hit;
    }
  }
  return {};
}

UIHit HitTestScreen(Vec2 screen) {
  return HitTestCanvas(ScreenLayout::ScreenToCanvas(screen, Input::screenWidth, Input::screenHeight));
}

std::vector<UIDrawItem> BuildUIDrawList() {
  std::vector<UIDrawItem> items;
  for (Canvas* canvas : Canvas::Enabled()) {
    VisitWidgets(*canvas, [&](const WidgetVisit& v) {
      if (v.alpha <= 0) return;
      Color tint = Color::White();
      if (auto* s = v.node->GetComponent<Selectable>(); s && s->Enabled()) tint = s->StateTint();
      for (auto& c : v.node->Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        UIDrawItem item;
        item.node = v.node;
        item.rect = v.rect;
        item.scale = v.scale;
        item.clipped = v.clipped;
        item.clip = v.clip;
        if (auto* img = dynamic_cast<Image*>(c.get())) {
          item.kind = UIDrawItem::Kinds::IMAGE;
          item.image = img;
          item.color = Multiply(img->color, tint);
          item.color.a *= v.alpha;
          if (item.color.a <= 0) continue;
          items.push_back(item);
        } else if (auto* txt = dynamic_cast<Text*>(c.get())) {
          if (txt->text.empty()) continue;
          item.kind = UIDrawItem::Kinds::TEXT;
          item.text = txt;
          // Runs carry their own colours, so only the tint's alpha is used here: a tint alpha of
          // 0.8 under a widget alpha of 0.5 gives 0.4.
          item.color = {1, 1, 1, v.alpha * (tint.a)};
          items.push_back(item);
        }
      }
    });
  }
  return items;
}

}  // namespace ev
