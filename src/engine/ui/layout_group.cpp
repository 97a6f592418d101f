#include "engine/ui/layout_group.h"

#include <algorithm>
#include <bit>
#include <cmath>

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
LayoutGroup::Alignments ReadAlignment(const nlohmann::json& f, const char* field, LayoutGroup::Alignments def) {
  std::string v = JsonGet<std::string>(f, field, "");
  if (v == "START") return LayoutGroup::Alignments::START;
  if (v == "CENTER") return LayoutGroup::Alignments::CENTER;
  if (v == "END") return LayoutGroup::Alignments::END;
  return def;
}

void Put(LayoutGroup::State& out, float f) { out.push_back(std::bit_cast<uint32_t>(f)); }
void Put(LayoutGroup::State& out, Vec2 v) {
  Put(out, v.x);
  Put(out, v.y);
}
void Put(LayoutGroup::State& out, const Rect& r) {
  Put(out, r.x);
  Put(out, r.y);
  Put(out, r.width);
  Put(out, r.height);
}
void PutPlacement(LayoutGroup::State& out, const Widget& w) {
  Put(out, w.anchorMin);
  Put(out, w.anchorMax);
  Put(out, w.pivot);
  Put(out, w.anchoredPosition);
  Put(out, w.sizeDelta);
}
}  // namespace

void LayoutGroup::OnEnable() { LiveList<LayoutGroup>::Add(this); }

void LayoutGroup::OnDisable() { LiveList<LayoutGroup>::Remove(this); }

void LayoutGroup::LayoutCanvas(Node& canvasNode) {
  // Inner groups first: a group reads its children's sizes and may set its own (fitContent).
  // Groups in separate branches do not touch each other, so depth alone orders them.
  static std::vector<std::pair<int, LayoutGroup*>> mine;
  mine.clear();
  for (LayoutGroup* g : LiveList<LayoutGroup>::All()) {
    if (!g->IsActiveAndEnabled()) continue;
    int depth = 0;
    const Node* canvas = nullptr;
    for (const Node* n = &g->GetNode(); n; n = n->Parent(), ++depth) {
      Canvas* c = canvas ? nullptr : n->GetComponent<Canvas>();
      if (c && c->IsActiveAndEnabled()) canvas = n;
    }
    if (canvas == &canvasNode) mine.emplace_back(depth, g);
  }
  std::stable_sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [depth, g] : mine) g->LayoutIfChanged();
}

void LayoutGroup::CaptureState(State& out) const {
  out.clear();
  auto* self = GetComponent<Widget>();
  if (!self) return;
  Put(out, paddingLeft);
  Put(out, paddingRight);
  Put(out, paddingTop);
  Put(out, paddingBottom);
  Put(out, spacing);
  out.push_back(static_cast<uint32_t>(mainAlignment) | static_cast<uint32_t>(crossAlignment) << 4 |
                static_cast<uint32_t>(stretchCross) << 8 | static_cast<uint32_t>(fitContent) << 9);
  CaptureOwnSettings(out);
  Put(out, self->ParentRect());
  PutPlacement(out, *self);
  for (Node* ch : GetNode().Children()) {
    Widget* w = ch->ActiveSelf() && !ch->IsDestroyed() ? ch->GetComponent<Widget>() : nullptr;
    out.push_back(w ? 1 : 0);
    if (w) PutPlacement(out, *w);
  }
}

void LayoutGroup::LayoutIfChanged() {
  static State now;
  CaptureState(now);
  if (!laidOut.empty() && now == laidOut) return;
  Layout();
  CaptureState(laidOut);
}

std::vector<Widget*> LayoutGroup::LaidOutChildren() const {
  std::vector<Widget*> out;
  for (Node* ch : GetNode().Children())
    if (ch->ActiveSelf() && !ch->IsDestroyed())
      if (auto* w = ch->GetComponent<Widget>()) out.push_back(w);
  return out;
}

void LayoutGroup::Place(Widget& child, float left, float top, Vec2 size) {
  child.anchorMin = child.anchorMax = {0, 1};
  child.pivot = {0, 1};
  child.sizeDelta = size;
  child.anchoredPosition = {left, -top};
}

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
  total += spacing * (kids.empty() ? 0 : kids.size() - 1);
  if (fitContent) {
    Vec2 size{selfRect.width, selfRect.height};
    float fitted = total + padMainStart + padMainEnd;
    self->SetSizeWithCurrentAnchors(horizontal ? Vec2{fitted, size.y} : Vec2{size.x, fitted});
    selfRect = self->CanvasRect();
  }
  Vec2 size{selfRect.width, selfRect.height};
  float innerMain = mainOf(size) - padMainStart - padMainEnd;
  float innerCross = crossOf(size) - padCrossStart - padCrossEnd;
  float along = padMainStart + AlignOffset(mainAlignment, innerMain - total);
  for (auto* k : kids) {
    Vec2 s = sizeIn(*k, selfRect);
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
  if (cols <= 0) cols = std::max(1, static_cast<int>(std::floor((innerW + cellSpacing.x) / (cellSize.x + cellSpacing.x))));
  int rows = kids.empty() ? 0 : static_cast<int>((kids.size() + cols - 1) / cols);
  float blockW = cols * cellSize.x + (cols - 1) * cellSpacing.x;
  float blockH = rows * cellSize.y + std::max(0, rows - 1) * cellSpacing.y;
  if (fitContent) {
    self->SetSizeWithCurrentAnchors({size.x, blockH + paddingTop + paddingBottom});
    size = self->Size();
  }
  float innerH = size.y - paddingTop - paddingBottom;
  float left0 = paddingLeft + AlignOffset(crossAlignment, innerW - blockW);
  float top0 = paddingTop + AlignOffset(mainAlignment, innerH - blockH);
  for (size_t i = 0; i < kids.size(); ++i) {
    int c = static_cast<int>(i % cols), r = static_cast<int>(i / cols);
    Place(*kids[i], left0 + c * (cellSize.x + cellSpacing.x), top0 + r * (cellSize.y + cellSpacing.y), cellSize);
  }
}

void LayoutGroup::Deserialize(const nlohmann::json& f, AssetDatabase&) {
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

void GridLayout::CaptureOwnSettings(State& out) const {
  Put(out, cellSize);
  Put(out, cellSpacing);
  out.push_back(static_cast<uint32_t>(columns));
}

void GridLayout::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  LayoutGroup::Deserialize(f, db);
  cellSize = Vec2FromJson(f, "cellSize", cellSize);
  cellSpacing = Vec2FromJson(f, "cellSpacing", cellSpacing);
  columns = JsonGet<int>(f, "columns", columns);
}

}  // namespace ev
