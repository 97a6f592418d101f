#include "engine/ui/layout_group.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/live_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"

namespace ev {

EV_REGISTER_COMPONENT(RowLayout, "RowLayout");
EV_REGISTER_COMPONENT(ColumnLayout, "ColumnLayout");
EV_REGISTER_COMPONENT(GridLayout, "GridLayout");

namespace {
// A missing or unrecognised name falls through to def, which callers set to the member's current
// value.
LayoutGroup::Alignments ReadAlignment(const nlohmann::json& f, const char* field, LayoutGroup::Alignments def) {
  std::string v = JsonGet<std::string>(f, field, "");
  if (v == "START") return LayoutGroup::Alignments::START;
  if (v == "CENTER") return LayoutGroup::Alignments::CENTER;
  if (v == "END") return LayoutGroup::Alignments::END;
  return def;
}

// Writes the values of VisitState into room made beforehand.
struct StateWriter {
  // Advances without a bounds check, so CaptureState must have reserved enough room for everything
  // VisitState can write.
  uint64_t* at;
  void operator()(uint64_t v) { *at++ = v; }
};

// Packs two floats by bit pattern, a in the low half and b in the high one. Comparing bits also
// lets a NaN equal itself, which a float comparison would not.
inline uint64_t Bits(float a, float b) {
  return uint64_t{std::bit_cast<uint32_t>(a)} | uint64_t{std::bit_cast<uint32_t>(b)} << 32;
}
inline uint64_t Bits(Vec2 v) { return Bits(v.x, v.y); }

template <class Sink>
void PutPlacement(Sink& out, const Widget& w) {
  out(Bits(w.anchorMin));
  out(Bits(w.anchorMax));
  out(Bits(w.pivot));
  out(Bits(w.anchoredPosition));
  out(Bits(w.sizeDelta));
}

// Bumped when a group or a canvas is switched on or off, and added to the node structure version
// to date the list in LayoutCanvas.
uint64_t groupsOrCanvasesChanged = 0;
// Numbers the stretches in which no widget's placement changes: a canvas's pass over its
// groups, cut wherever a group lays out. Widget::PassCanvasRect remembers rectangles for one.
uint64_t rectPass = 0;
// Changes when the tree's shape or any node's components change, or a canvas or a group is
// enabled or disabled: what the caches below were computed from.
uint64_t LayoutMapVersion() { return Node::StructureVersion() + groupsOrCanvasesChanged; }

struct Assigned {
  const Node* canvas;  // the nearest enabled canvas
  int depth;           // below it
  LayoutGroup* group;
};
}  // namespace

void LayoutGroup::CanvasesChanged() { ++groupsOrCanvasesChanged; }

void LayoutGroup::OnEnable() {
  LiveList<LayoutGroup>::Add(this);
  ++groupsOrCanvasesChanged;
}

void LayoutGroup::OnDisable() {
  LiveList<LayoutGroup>::Remove(this);
  ++groupsOrCanvasesChanged;
}

namespace {
// Every enabled group with its canvas, inner groups first: a group reads its children's sizes
// and may set its own (fitContent). Groups in separate branches do not touch each other, so
// depth alone orders them. Layouts only move and size widgets: they never change the map.
// The same map is kept a second time grouped by canvas (each canvas's groups still inner
// first, in the same order), for the canvases that lay out their own groups.
struct GroupMaps {
  std::vector<Assigned> all, byCanvas;
};
const GroupMaps& GroupMap() {
  static GroupMaps maps;
  static uint64_t mapVersion = ~uint64_t{0};
  if (mapVersion != LayoutMapVersion()) {
    mapVersion = LayoutMapVersion();
    std::vector<Assigned>& map = maps.all;
    map.clear();
    for (LayoutGroup* g : LiveList<LayoutGroup>::All()) {
      int depth = 0;
      for (const Node* n = &g->GetNode(); n; n = n->Parent(), ++depth) {
        Canvas* c = n->GetComponent<Canvas>();
        if (c && c->IsActiveAndEnabled()) {
          map.push_back({n, depth, g});
          break;
        }
      }
    }
    std::stable_sort(map.begin(), map.end(), [](const Assigned& a, const Assigned& b) { return a.depth > b.depth; });
    maps.byCanvas = map;
    std::stable_sort(maps.byCanvas.begin(), maps.byCanvas.end(),
                     [](const Assigned& a, const Assigned& b) { return std::less<>{}(a.canvas, b.canvas); });
  }
  return maps;
}
}  // namespace

void LayoutGroup::LayoutCanvas(Node& canvasNode) {
  const std::vector<Assigned>& map = GroupMap().byCanvas;
  ++rectPass;  // other components may have moved widgets since the last canvas's pass
  const Node* canvas = &canvasNode;
  auto first = std::partition_point(map.begin(), map.end(),
                                    [canvas](const Assigned& a) { return std::less<>{}(a.canvas, canvas); });
  for (auto it = first; it != map.end() && it->canvas == canvas; ++it)
    if (!it->group->hidden.Hidden(it->group->GetNode())) it->group->LayoutIfChanged();
}

void LayoutGroup::LayoutBelow(const Node& root) {
  const std::vector<Assigned>& map = GroupMap().all;
  ++rectPass;
  for (const Assigned& a : map) {
    const Node* n = &a.group->GetNode();
    while (n && n != &root) n = n->Parent();
    if (n && !a.group->hidden.Hidden(a.group->GetNode())) a.group->LayoutIfChanged();
  }
}

const std::vector<std::pair<const Node*, Widget*>>& LayoutGroup::Kids() const {
  // Widgets are looked up again only when the structure version moves on. Whether a child is
  // active is not remembered here; VisitState tests it on each capture.
  if (kidsVersion != Node::StructureVersion()) {
    kidsVersion = Node::StructureVersion();
    kids.clear();
    for (Node* ch : GetNode().Children()) kids.emplace_back(ch, ch->GetComponent<Widget>());
  }
  return kids;
}

template <class Sink>
void LayoutGroup::VisitState(Sink& out) const {
  auto* self = GetComponent<Widget>();
  // Without a widget nothing is written, so the captured state is empty.
  if (!self) return;
  out(Bits(paddingLeft, paddingRight));
  out(Bits(paddingTop, paddingBottom));
  // Spacing fills the low 32 bits, each alignment has four bits from 32 and 36, and the two
  // switches sit at bits 40 and 41, so no two settings overlap.
  out(uint64_t{std::bit_cast<uint32_t>(spacing)} | uint64_t{static_cast<uint32_t>(mainAlignment)} << 32 |
      uint64_t{static_cast<uint32_t>(crossAlignment)} << 36 | uint64_t{stretchCross} << 40 | uint64_t{fitContent} << 41);
  uint64_t own[kMaxOwnSettings];
  for (int i = 0, n = OwnSettings(own); i < n; ++i) out(own[i]);
  // Together with the group's placement fields this settles its own rectangle, so a resized parent
  // brings on a new layout even when no field of the group changed.
  Rect parent = self->PassParentRect(rectPass);
  out(Bits(parent.x, parent.y));
  out(Bits(parent.width, parent.height));
  PutPlacement(out, *self);
  for (auto& [node, widget] : Kids()) {
    Widget* w = node->ActiveSelf() && !node->IsDestroyed() ? widget : nullptr;
    // The flag marks a child as present or not, so hiding or showing one changes the state.
    out(w ? 1u : 0u);
    if (w) PutPlacement(out, *w);
  }
}

void LayoutGroup::CaptureState(State& out) const {
  // Reserves the most VisitState can write, then cuts to what it did write. For a row with two
  // active children that is 10 + 8 + 12 = 30 reserved and 22 kept. A value added to VisitState
  // must be added to these sizes too.
  out.resize(kFixedStateSize + kMaxOwnSettings + 6 * Kids().size());
  StateWriter write{out.data()};
  VisitState(write);
  out.resize(static_cast<size_t>(write.at - out.data()));
}

void LayoutGroup::LayoutIfChanged() {
  static State now;
  CaptureState(now);
  // An empty laidOut means no layout has been recorded yet, so Layout must run.
  if (!laidOut.empty() && now == laidOut) return;
  Layout();
  ++rectPass;  // Layout moved and sized widgets
  // Captured after Layout, not before: Layout rewrites the very fields being compared, and the
  // earlier state would differ again next time.
  CaptureState(laidOut);
}

// Keeps the order of the node's children, which becomes their order in the line or grid. Those
// left out take up neither room nor spacing.
std::vector<Widget*> LayoutGroup::LaidOutChildren() const {
  std::vector<Widget*> out;
  for (Node* ch : GetNode().Children())
    if (ch->ActiveSelf() && !ch->IsDestroyed())
      if (auto* w = ch->GetComponent<Widget>()) out.push_back(w);
  return out;
}

// left and top are distances from the parent's top-left corner. Positions have y up, so a top of
// 30 becomes -30. With both anchors at one point, sizeDelta is the full size.
void LayoutGroup::Place(Widget& child, float left, float top, Vec2 size) {
  child.anchorMin = child.anchorMax = {0, 1};
  child.pivot = {0, 1};
  child.sizeDelta = size;
  child.anchoredPosition = {left, -top};
}

// free may be negative when the content is too large: at -20, CENTER gives -10 and overhangs both
// ends, END gives -20 and overhangs the start.
float LayoutGroup::AlignOffset(Alignments a, float free) {
  switch (a) {
    case Alignments::START:
      return 0;
    case Alignments::CENTER:
      return free * 0.5f;
    case Alignments::END:
      return free;
  }
  return 0;
}

// A row and a column are the same placement with the axes swapped: "main" runs along the
// line (x for a row, y downwards for a column), "cross" across it.
void LayoutGroup::LayoutLine(bool horizontal) {
  auto* self = GetComponent<Widget>();
  if (!self) return;
  auto kids = LaidOutChildren();
  // A child's parent rectangle is this group's: sizes from it, without walking up again.
  auto sizeIn = [](const Widget& k, const Rect& parent) {
    Rect r = k.ComputeRect(parent);
    return Vec2{r.width, r.height};
  };
  Rect selfRect = self->CanvasRect();
  auto mainOf = [&](Vec2 v) { return horizontal ? v.x : v.y; };
  auto crossOf = [&](Vec2 v) { return horizontal ? v.y : v.x; };
  const float padMainStart = horizontal ? paddingLeft : paddingTop;
  const float padMainEnd = horizontal ? paddingRight : paddingBottom;
  const float padCrossStart = horizontal ? paddingTop : paddingLeft;
  const float padCrossEnd = horizontal ? paddingBottom : paddingRight;
  float total = 0;
  for (auto* k : kids) total += mainOf(sizeIn(*k, selfRect));
  // The size is unsigned, so an empty group needs its own case to keep size() - 1 from wrapping
  // round.
  total += spacing * (kids.empty() ? 0 : kids.size() - 1);
  if (fitContent) {
    Vec2 size{selfRect.width, selfRect.height};
    float fitted = total + padMainStart + padMainEnd;
    self->SetSizeWithCurrentAnchors(horizontal ? Vec2{fitted, size.y} : Vec2{size.x, fitted});
    // Read again because the group has just changed size; the padding and alignment sums below
    // need the new rectangle.
    selfRect = self->CanvasRect();
  }
  Vec2 size{selfRect.width, selfRect.height};
  float innerMain = mainOf(size) - padMainStart - padMainEnd;
  float innerCross = crossOf(size) - padCrossStart - padCrossEnd;
  // For a row 200 wide with padding 5 on both sides, children of 50 and 30 and spacing 10, total
  // is 90 and innerMain 190. CENTER starts at 5 + 50 = 55, and the second child lands at 55 + 50 +
  // 10 = 115.
  float along = padMainStart + AlignOffset(mainAlignment, innerMain - total);
  for (auto* k : kids) {
    Vec2 s = sizeIn(*k, selfRect);
    // A stretched child leaves no free cross space, so crossAlignment then has no effect.
    if (stretchCross) (horizontal ? s.y : s.x) = innerCross;
    float across = padCrossStart + AlignOffset(crossAlignment, innerCross - crossOf(s));
    if (horizontal) Place(*k, along, across, s);
    else Place(*k, across, along, s);
    along += mainOf(s) + spacing;
  }
}

void RowLayout::Layout() { LayoutLine(true); }

void ColumnLayout::Layout() { LayoutLine(false); }

void GridLayout::Layout() {
  auto* self = GetComponent<Widget>();
  if (!self) return;
  auto kids = LaidOutChildren();
  Vec2 size = self->Size();
  float innerW = size.x - paddingLeft - paddingRight;
  int cols = columns;
  // The last column has no gap after it, hence the added spacing: a width of 620 with cells of 200
  // and gaps of 10 gives 630 / 210 = 3 columns. At least one column is kept however narrow the
  // group is.
  if (cols <= 0) cols = std::max(1, static_cast<int>(std::floor((innerW + cellSpacing.x) / (cellSize.x + cellSpacing.x))));
  // Rounds up, so a part-filled last row counts: 7 children in 3 columns make 3 rows.
  int rows = kids.empty() ? 0 : static_cast<int>((kids.size() + cols - 1) / cols);
  float blockW = cols * cellSize.x + (cols - 1) * cellSpacing.x;
  float blockH = rows * cellSize.y + std::max(0, rows - 1) * cellSpacing.y;
  if (fitContent) {
    // Only the height is fitted; the width stays, so innerW and the column count still hold.
    self->SetSizeWithCurrentAnchors({size.x, blockH + paddingTop + paddingBottom});
    size = self->Size();
  }
  float innerH = size.y - paddingTop - paddingBottom;
  // The block of cells is aligned as a whole, crossAlignment across and mainAlignment down.
  float left0 = paddingLeft + AlignOffset(crossAlignment, innerW - blockW);
  float top0 = paddingTop + AlignOffset(mainAlignment, innerH - blockH);
  for (size_t i = 0; i < kids.size(); ++i) {
    // Fills row by row: with 3 columns, child 4 goes to column 1, row 1, counting from 0.
    int c = static_cast<int>(i % cols), r = static_cast<int>(i / cols);
    Place(*kids[i], left0 + c * (cellSize.x + cellSpacing.x), top0 + r * (cellSize.y + cellSpacing.y), cellSize);
  }
}

void LayoutGroup::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  // The common value comes first so that single sides can override it: padding 10 with paddingLeft
  // 4 gives 4 on the left and 10 elsewhere.
  if (f.contains("padding")) {
    float p = JsonGet<float>(f, "padding", 0.0f);
    paddingLeft = paddingRight = paddingTop = paddingBottom = p;
  }
  paddingLeft = JsonGet<float>(f, "paddingLeft", paddingLeft);
  paddingRight = JsonGet<float>(f, "paddingRight", paddingRight);
  paddingTop = JsonGet<float>(f, "paddingTop", paddingTop);
  paddingBottom = JsonGet<float>(f, "paddingBottom", paddingBottom);
  spacing = JsonGet<float>(f, "spacing", spacing);
  mainAlignment = ReadAlignment(f, "mainAlignment", mainAlignment);
  crossAlignment = ReadAlignment(f, "crossAlignment", crossAlignment);
  stretchCross = JsonGet<bool>(f, "stretchCross", stretchCross);
  fitContent = JsonGet<bool>(f, "fitContent", fitContent);
}

// A setting Layout reads but this leaves out could change without a new layout. The count must
// stay within kMaxOwnSettings, the room CaptureState reserves.
int GridLayout::OwnSettings(uint64_t (&out)[kMaxOwnSettings]) const {
  out[0] = Bits(cellSize);
  out[1] = Bits(cellSpacing);
  out[2] = static_cast<uint64_t>(static_cast<uint32_t>(columns));
  return 3;
}

void GridLayout::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  LayoutGroup::Deserialize(f, db);
  cellSize = Vec2FromJson(f, "cellSize", cellSize);
  cellSpacing = Vec2FromJson(f, "cellSpacing", cellSpacing);
  columns = JsonGet<int>(f, "columns", columns);
}

}  // namespace ev
