/*
 * Computes where a widget lies from its anchors, pivot, size and its parent's rectangle, in canvas
 * units and on the screen. There are two results: the layout rectangle, which ignores poses and
 * scales, and the visual one, which applies those of the whole parent chain. Parent links are
 * remembered per structure version, layout rectangles per pass, and the visual rectangle until a
 * placement value in the chain changes.
 */
#include "engine/ui/widget.h"

#include <bit>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/screen_layout.h"
#include "engine/scene.h"
#include "engine/ui/image.h"

namespace ev {

EV_REGISTER_COMPONENT(Widget, "Widget");

namespace {
Rect ReferenceCanvas() { return {0, 0, ScreenLayout::kReferenceWidth, ScreenLayout::kReferenceHeight}; }

// Applies the pose offset and the node scale of w to r around its pivot.
Rect PoseRect(const Widget& w, Rect r) {
  Vec3 s = w.GetNode().LocalScale();
  float sx = s.x * w.pose.scale.x, sy = s.y * w.pose.scale.y;
  float px = r.x + r.width * w.pivot.x, py = r.y + r.height * w.pivot.y;
  // Scales the corner's distance from the pivot, the same arithmetic as PoseMapping in
  // ui_tree.cpp; the two must agree or the visual rectangle leaves the drawn one.
  Rect out{px + (r.x - px) * sx, py + (r.y - py) * sy, r.width * sx, r.height * sy};
  out.x += w.pose.offset.x;
  out.y += w.pose.offset.y;
  return out;
}
}  // namespace

// Anchors are fractions of the parent, and sizeDelta is added to the span between them, so with
// equal anchors it is the size itself. In a parent 1000 wide at x 0, anchors and pivot 0.5 with
// sizeDelta 200 give a reference point of 500 and a left edge of 400.
Rect Widget::ComputeRect(const Rect& p) const {
  float minX = p.x + p.width * anchorMin.x, maxX = p.x + p.width * anchorMax.x;
  float minY = p.y + p.height * anchorMin.y, maxY = p.y + p.height * anchorMax.y;
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  // The anchor reference point under the pivot.
  float ax = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float ay = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {ax - w * pivot.x, ay - h * pivot.y, w, h};
}

// Finds the nearest widget above, passing over nodes that have none, and stamps the answer with
// the structure version it holds for.
const Widget* Widget::FindParentWidget() const {
  parentVersion = Node::StructureVersion();
  parentWidget = nullptr;
  for (Node* p = GetNode().Parent(); p && !parentWidget; p = p->Parent()) parentWidget = p->GetComponent<Widget>();
  return parentWidget;
}

Rect Widget::ParentRect() const {
  const Widget* parent = ParentWidget();
  return parent ? parent->CanvasRect() : ReferenceCanvas();
}

// Works out each rectangle once per pass number, parents through the same cache. A placement
// changed after its rectangle was asked for shows only under a new number.
Rect Widget::PassCanvasRect(uint64_t pass) const {
  if (rectPass != pass) {
    passRect = ComputeRect(PassParentRect(pass));
    rectPass = pass;
  }
  return passRect;
}

Rect Widget::PassParentRect(uint64_t pass) const {
  const Widget* parent = ParentWidget();
  return parent ? parent->PassCanvasRect(pass) : ReferenceCanvas();
}

// The order of the entries must match the indices in SamePlacement. Only x and y of the node scale
// are kept, since PoseRect uses no more.
Widget::PlacementBits Widget::PlacementOf(const Widget& w) {
  const Vec3& s = w.GetNode().LocalScale();
  auto bits = [](Vec2 v) { return std::bit_cast<uint64_t>(v); };
  return {bits(w.anchorMin), bits(w.anchorMax),   bits(w.pivot),      bits(w.anchoredPosition),
          bits(w.sizeDelta), bits(w.pose.offset), bits(w.pose.scale), bits(Vec2{s.x, s.y})};
}

// Compares bits, not float values: a NaN equals itself and doesn't force a new computation each
// time, while 0 and -0 count as different and merely cost one.
bool Widget::SamePlacement(const Widget& w, const PlacementBits& b) {
  const Vec3& s = w.GetNode().LocalScale();
  auto differ = [](Vec2 v, uint64_t bits) { return std::bit_cast<uint64_t>(v) ^ bits; };
  return (differ(w.anchorMin, b[0]) | differ(w.anchorMax, b[1]) | differ(w.pivot, b[2]) |
          differ(w.anchoredPosition, b[3]) | differ(w.sizeDelta, b[4]) | differ(w.pose.offset, b[5]) |
          differ(w.pose.scale, b[6]) | differ(Vec2{s.x, s.y}, b[7])) == 0;
}

// Fails when the chain is longer or shorter than recorded or a level's placement differs. Which
// widgets form the chain need not be recorded, because the result depends on their values alone.
bool Widget::VisualInputsUnchanged() const {
  size_t i = 0;
  for (const Widget* w = this; w; w = w->ParentWidget(), ++i)
    if (i == visualInputs.size() || !SamePlacement(*w, visualInputs[i]))
      return false;
  return i > 0 && i == visualInputs.size();
}

Rect Widget::VisualCanvasRect() const {
  if (!VisualInputsUnchanged()) visualRect = ComputeVisualCanvasRect();
  return visualRect;
}

Rect Widget::ComputeVisualCanvasRect() const {
  // Layout rects from the top down, then each level's pose and scale applied from the top:
  // a scaled parent scales its children about its own pivot. Interface trees are shallow, so
  // the chain lives on the stack; a deeper one spills into a vector.
  constexpr size_t kOnStack = 32;
  const Widget* chainStack[kOnStack];
  Rect layoutStack[kOnStack];
  std::vector<const Widget*> chainHeap;
  std::vector<Rect> layoutHeap;
  const Widget** chain = chainStack;
  Rect* layout = layoutStack;
  size_t depth = 0;
  for (const Widget* w = this; w; w = w->ParentWidget()) {
    // The null chain marks the spill: levels from the 33rd on are pushed to the vector, and its
    // data pointer is taken only after the walk, when it can no longer reallocate.
    if (depth == kOnStack) {
      chainHeap.assign(chainStack, chainStack + kOnStack);
      chain = nullptr;
    }
    if (chain) chain[depth] = w;
    else chainHeap.push_back(w);
    ++depth;
  }
  if (!chain) {
    chain = chainHeap.data();
    layoutHeap.resize(depth);
    layout = layoutHeap.data();
  }
  Rect parent = ReferenceCanvas();
  // Index 0 is this widget and the last index the outermost one, so counting down gives each level
  // its parent's finished rectangle.
  for (size_t i = depth; i-- > 0;) {
    layout[i] = chain[i]->ComputeRect(parent);
    parent = layout[i];
  }
  Rect r = layout[0];
  // Goes from the widget's own level outwards, as each ancestor's transform acts on what the
  // levels inside it produced. A parent 100 wide at x 0, scaled by 2 about its centre, becomes -50
  // with width 200; a child at 25, 10 wide, then lands at 0, 20 wide.
  for (size_t i = 0; i < depth; ++i) {
    // Map r through level i's transform: its layout rect to its posed rect.
    Rect from = layout[i], to = PoseRect(*chain[i], layout[i]);
    float kx = from.width != 0 ? to.width / from.width : 1, ky = from.height != 0 ? to.height / from.height : 1;
    r = {to.x + (r.x - from.x) * kx, to.y + (r.y - from.y) * ky, r.width * kx, r.height * ky};
  }
  // Recorded in the order VisualInputsUnchanged walks, and resized so that levels of a formerly
  // deeper chain don't linger.
  visualInputs.resize(depth);
  for (size_t i = 0; i < depth; ++i) visualInputs[i] = PlacementOf(*chain[i]);
  return r;
}

Rect CanvasRectToScreen(const Rect& c, int sw, int sh) {
  // Canvas y points up, so the top edge is y plus height, and that corner becomes the screen
  // rectangle's origin.
  Vec2 topLeft = ScreenLayout::CanvasToScreen({c.x, c.y + c.height}, sw, sh);
  float s = ScreenLayout::Scale(sw, sh);
  return {topLeft.x, topLeft.y, c.width * s, c.height * s};
}

Rect Widget::ScreenRect() const { return CanvasRectToScreen(VisualCanvasRect(), Input::screenWidth, Input::screenHeight); }

Widget& Widget::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin = min;
  anchorMax = max;
  return *this;
}

// The arguments are insets from the parent's edges. With left 10 and right 30 in a parent 200
// wide, sizeDelta is -40 and the position -10, which gives a width of 160 from 10 to 170.
Widget& Widget::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(bottom + top)};
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
  return *this;
}

// Solves ComputeRect's size for sizeDelta: anchors 0.25 and 0.75 in a parent 400 wide span 200, so
// a width of 300 needs 100. A later change of the parent's size changes the widget's too unless
// the anchors coincide.
void Widget::SetSizeWithCurrentAnchors(Vec2 size) {
  Rect p = ParentRect();
  sizeDelta = {size.x - p.width * (anchorMax.x - anchorMin.x), size.y - p.height * (anchorMax.y - anchorMin.y)};
}

Widget* Widget::Create(Scene& scene, Node* parent, const std::string& name) {
  return scene.CreateNode(name, parent)->AddComponent<Widget>();
}

void Widget::ApplyAnimationFrame(const std::string& spriteId) {
  if (auto* img = GetComponent<Image>()) img->spriteId = spriteId;
}

void Widget::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  // Read before anchorMin and anchorMax, so either of those can override its half of the pair.
  if (f.contains("anchor")) anchorMin = anchorMax = Vec2FromJson(f, "anchor", anchorMin);
  anchorMin = Vec2FromJson(f, "anchorMin", anchorMin);
  anchorMax = Vec2FromJson(f, "anchorMax", anchorMax);
  pivot = Vec2FromJson(f, "pivot", pivot);
  anchoredPosition = Vec2FromJson(f, "anchoredPosition", anchoredPosition);
  sizeDelta = Vec2FromJson(f, "size", sizeDelta);
  // Read after "size", so it wins when both are given.
  sizeDelta = Vec2FromJson(f, "sizeDelta", sizeDelta);
}

}  // namespace ev
