#include "ui/overlays/overlay_text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "combat/popoff_text_manager.h"
#include "combat/ui_damage_number.h"
#include "engine/prefab.h"
#include "engine/presentation/floating_text.h"
#include "engine/presentation/screen_layout.h"
#include "engine/presentation/text_metrics.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/currency/resource_scroller_manager.h"
#include "ui/currency/ui_scroller.h"
#include "ui/hud/ui_gain_column.h"
#include "ui/overlays/ui_entity_info_manager.h"
#include "ui/overlays/ui_entity_info_name.h"
#include "ui/overlays/ui_keep_clear.h"

namespace ev {

EV_REGISTER_COMPONENT(OverlayTextLayout, "OverlayTextLayout");

namespace {

bool Shown(const Component& c) { return c.GetNode().ActiveInHierarchy() && c.IsActiveAndEnabled(); }

// Each shown gain line's text.
template <class F>
void ForEachLine(UIScroller* scroller, F&& each) {
  if (!scroller || !Shown(*scroller)) return;
  for (const auto& ref : scroller->InfoLabels())
    if (UIPrestigeInfo* line = ref.Get(); line && Shown(*line) && line->Alpha() > 0)
      if (Text* t = line->Label(); t && !t->text.empty()) each(*t);
}

void AddLines(UIScroller* scroller, std::vector<OverlayTextLayout::Placed>& out) {
  ForEachLine(scroller, [&](const Text& t) {
    out.push_back({OverlayTextLayout::Kinds::GAIN_LINE, OverlayTextLayout::InkRect(t), t.text});
  });
}

// The parts of the game screen over the field that texts keep clear of, as their rectangles.
// Each shown part of the screen kept clear, with its widget.
template <class F>
void ForEachKeptClear(F&& each) {
  for (UIKeepClear* k : UIKeepClear::Enabled())
    if (Shown(*k))
      if (const Widget* w = k->GetComponent<Widget>()) each(*k, *w);
}

void AddHud(std::vector<OverlayTextLayout::Placed>& out) {
  ForEachKeptClear([&](const UIKeepClear& k, const Widget& w) {
    out.push_back({OverlayTextLayout::Kinds::HUD, w.VisualCanvasRect(), k.GetNode().name});
  });
}

// The shown name plates into out (emptied first).
void Plates(std::vector<UIEntityInfoName*>& out) {
  out.clear();
  if (UIEntityInfoManager* m = UIEntityInfoManager::Ins())
    for (const auto& r : m->Attachables()) {
      UIEntityAttachableUIElement* a = r.Get();
      auto* p = a && a->Is<UIEntityInfoName>() ? static_cast<UIEntityInfoName*>(a) : nullptr;
      if (p && p->HasEntity() && Shown(*p))
        if (Text* t = p->TextName(); t && !t->text.empty()) out.push_back(p);
    }
}

// Sorts the texts of a frame as std::stable_sort does (equal ones keep their order); the few
// of most frames without the buffer it takes for every call.
template <class T, class Less>
void SmallStableSort(std::vector<T>& v, Less less) {
  if (v.size() > 32) return std::stable_sort(v.begin(), v.end(), less);
  for (size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    size_t j = i;
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

// The shown damage numbers into out (emptied first), oldest first.
void Numbers(std::vector<UIDamageNumber*>& out) {
  out.clear();
  if (PopoffTextManager* pm = PopoffTextManager::Ins())
    for (UIDamageNumber* n : pm->Numbers())
      if (n && !n->IsFree() && n->Alpha() > 0 && !n->Text().empty()) out.push_back(n);
  // The older a number, the more right it has to its place.
  SmallStableSort(out, [](const UIDamageNumber* a, const UIDamageNumber* b) { return a->Timer() > b->Timer(); });
}

// The shifts tried around a text on a grid of the given step, nearest first (upward before
// downward at equal distance, else in the order the ring is walked), at most `tries` of them.
// The order depends only on the step, and texts of one size share a step, so the orders are
// kept (the last few steps seen, the oldest dropped first), each worked out ring by ring as
// far as a search has needed.
struct SpotOrder {
  Vec2 step;
  int tries = 0;
  int rings = 0;
  std::vector<Vec2> shifts;

  // Appends the next ring's spots, nearest first, up to `tries` in all.
  void Extend() {
    // A spot with its squared distance, worked out once instead of at every comparison, and
    // its place in the ring for ties.
    struct Spot {
      float distance;
      Vec2 shift;
      int index;
    };
    static std::vector<Spot> ring;  // kept between calls: no allocation per ring
    ring.clear();
    const int k = ++rings;
    for (int dy = -k; dy <= k; ++dy)
      for (int dx = -k; dx <= k; ++dx)
        if (std::max(std::abs(dx), std::abs(dy)) == k) {
          const Vec2 v{dx * step.x, dy * step.y};
          ring.push_back({v.x * v.x + v.y * v.y, v, static_cast<int>(ring.size())});
        }
    std::sort(ring.begin(), ring.end(), [](const Spot& a, const Spot& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      if (a.shift.y != b.shift.y) return a.shift.y > b.shift.y;
      return a.index < b.index;
    });
    for (const Spot& spot : ring) {
      if (static_cast<int>(shifts.size()) >= tries) break;
      shifts.push_back(spot.shift);
    }
  }
};

SpotOrder& SpotOrderFor(Vec2 step, int tries) {
  constexpr size_t kKept = 64;
  static std::vector<SpotOrder> kept;  // newest last
  for (size_t i = kept.size(); i-- > 0;)
    if (std::memcmp(&kept[i].step, &step, sizeof step) == 0 && kept[i].tries == tries) return kept[i];
  if (kept.size() >= kKept) kept.erase(kept.begin());
  kept.push_back({step, tries, 0, {}});
  return kept.back();
}

// The nearest spot around r that is clear of every placed rectangle: spots on a grid of half
// the text's size, ring by ring, nearest first (upward before downward at equal distance);
// r itself when none of the tried spots is clear. Spots past the sides or above maxY are not
// clear.
Vec2 FreeShift(const Rect& r, const std::vector<Rect>& placed, int tries, float gap, float minX, float maxX,
               float maxY = std::numeric_limits<float>::infinity()) {
  auto clearOf = [&](const Rect& c, const std::vector<Rect>& others) {
    if (c.x < minX || c.x + c.width > maxX || c.y + c.height > maxY) return false;
    for (const Rect& p : others)
      if (OverlayTextLayout::Overlap(c, p, -gap)) return false;
    return true;
  };
  if (clearOf(r, placed)) return {};
  const Vec2 step{r.width * 0.5f + gap, r.height * 0.5f + gap};
  // The tried spots lie within `rings` steps of r (ring k holds 8k spots).
  int rings = 0;
  while (4LL * rings * (rings + 1) < tries) ++rings;
  const float reachX = static_cast<float>(rings) * step.x, reachY = static_cast<float>(rings) * step.y;
  // Only the placed rectangles within reach of some tried spot can block one. The bounds are
  // rounded the same way as each spot's edges, so none that could is left out.
  const float left = r.x - reachX, right = (r.x + reachX) + r.width;
  const float bottom = r.y - reachY, top = (r.y + reachY) + r.height;
  static std::vector<Rect> near;  // kept between calls: no allocation per search
  near.clear();
  for (const Rect& p : placed)
    if (right + gap > p.x && p.x + p.width + gap > left && top + gap > p.y && p.y + p.height + gap > bottom)
      near.push_back(p);
  SpotOrder& order = SpotOrderFor(step, tries);
  for (size_t i = 0;; ++i) {
    if (i == order.shifts.size()) {
      if (static_cast<int>(i) >= tries) break;
      order.Extend();
    }
    const Vec2 shift = order.shifts[i];
    if (clearOf({r.x + shift.x, r.y + shift.y, r.width, r.height}, near)) return shift;
  }
  return {};
}
}  // namespace

void OverlayTextLayout::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  Gap = JsonGet<float>(f, "Gap", Gap);
  // A negative count becomes 0, with which no other spot is tried.
  Search = std::max(0, JsonGet<int>(f, "Search", Search));
  FieldMargin = JsonGet<float>(f, "FieldMargin", FieldMargin);
}

void OverlayTextLayout::Awake() { SetIns(this); }

void OverlayTextLayout::OnDestroy() {
  // Guarded so that an old instance does not unregister a newer one.
  if (Ins() == this) SetIns(nullptr);
}

// Touching edges do not count. A positive margin forgives that much overlap and a negative one
// asks for a distance: boxes 2 apart are clear at 0 but overlap at -4.
bool OverlayTextLayout::Overlap(const Rect& a, const Rect& b, float margin) {
  return a.x + a.width - margin > b.x && b.x + b.width - margin > a.x && a.y + a.height - margin > b.y &&
         b.y + b.height - margin > a.y;
}

Rect OverlayTextLayout::InkRect(const Text& t) {
  const Widget* w = t.GetComponent<Widget>();
  const Rect box = w ? w->VisualCanvasRect() : Rect{};
  Vec2 size = t.EstimatedSize();
  if (t.wrap) size.x = std::min(size.x, box.width);
  float x = box.x + (box.width - size.x) * 0.5f;
  if (t.alignment == Text::HorizontalAlignments::LEFT) x = box.x;
  else if (t.alignment == Text::HorizontalAlignments::RIGHT) x = box.x + box.width - size.x;
  float y = box.y + (box.height - size.y) * 0.5f;
  if (t.verticalAlignment == Text::VerticalAlignments::TOP) y = box.y + box.height - size.y;
  else if (t.verticalAlignment == Text::VerticalAlignments::BOTTOM) y = box.y;
  return {x, y, size.x, size.y};
}

Rect OverlayTextLayout::NumberRect(const UIDamageNumber& n) {
  // Scale counts, so a number takes the room of its present size.
  return TextMetrics::Centred(n.ScreenPosition(), TextMetrics::Estimate(n.Text(), n.FontSize() * n.Scale()));
}

std::vector<OverlayTextLayout::Placed> OverlayTextLayout::Collect() {
  std::vector<Placed> out;
  if (ResourceScrollerManager* gains = ResourceScrollerManager::Ins()) {
    AddLines(gains->ScrollerRight(), out);
    AddLines(gains->ScrollerLeft(), out);
  }
  AddHud(out);
  std::vector<UIEntityInfoName*> plates;
  std::vector<UIDamageNumber*> numbers;
  Plates(plates);
  Numbers(numbers);
  for (UIEntityInfoName* p : plates) out.push_back({Kinds::NAME_PLATE, InkRect(*p->TextName()), p->TextName()->text});
  for (UIDamageNumber* n : numbers) out.push_back({Kinds::NUMBER, NumberRect(*n), n->Text()});
  return out;
}

void OverlayTextLayout::Arrange() {
  // The buffers are kept between frames: no allocation per frame.
  std::vector<Rect>& placed = placed_;
  std::vector<Rect>& hud = hud_;
  placed.clear();
  hud.clear();
  Plates(plates_);
  Numbers(numbers_);
  if (ResourceScrollerManager* gains = ResourceScrollerManager::Ins()) {
    for (UIScroller* s : {gains->ScrollerRight(), gains->ScrollerLeft()})
      ForEachLine(s, [&](const Text& t) { placed.push_back(InkRect(t)); });
    // A column with a plate of its own keeps the whole plate clear.
    for (UIScroller* s : {gains->ScrollerRight(), gains->ScrollerLeft()})
      if (auto* column = s ? s->GetComponent<UIGainColumn>() : nullptr)
        if (Widget* b = column->Backing(); b && b->GetNode().ActiveInHierarchy()) placed.push_back(b->VisualCanvasRect());
  }
  ForEachKeptClear([&](const UIKeepClear&, const Widget& w) { hud.push_back(w.VisualCanvasRect()); });
  // Top first: a plate dropped below one may land on the next.
  SmallStableSort(hud, [](const Rect& a, const Rect& b) { return a.y > b.y; });
  placed.insert(placed.end(), hud.begin(), hud.end());
  const float minX = FieldMargin, maxX = ScreenLayout::kReferenceWidth - FieldMargin;
  // Plates step to the nearest clear spot over their fighter, as numbers do after them. A
  // fighter at the top of the view keeps its plate on the screen and drops it straight below
  // the wide parts of the screen kept clear there (the header, the wave label, the task bar)
  // before that: going round them would take more spots than are tried.
  const float maxY = ScreenLayout::kReferenceHeight - FieldMargin;
  for (UIEntityInfoName* p : plates_) {
    Rect r = InkRect(*p->TextName());
    if (Widget* w = p->GetComponent<Widget>()) {
      const float top = r.y;
      r.y = std::min(r.y, maxY - r.height);
      for (const Rect& h : hud)
        if (h.width >= ScreenLayout::kReferenceWidth * 0.5f && Overlap(r, h, -Gap)) r.y = h.y - Gap - r.height;
      const float down = r.y - top;
      const Vec2 shift = FreeShift(r, placed, Search, Gap, minX, maxX, maxY);
      w->anchoredPosition += Vec2{shift.x, down + shift.y};
      r.x += shift.x;
      r.y += shift.y;
    }
    placed.push_back(r);
  }
  for (UIDamageNumber* n : numbers_) {
    Rect r = NumberRect(*n);
    // Inside the screen first, then clear of every text placed before it.
    float inside = 0;
    if (r.x < minX) inside = minX - r.x;
    else if (r.x + r.width > maxX) inside = maxX - (r.x + r.width);
    r.x += inside;
    const Vec2 shift = FreeShift(r, placed, Search, Gap, minX, maxX);
    if (inside != 0 || shift.x != 0 || shift.y != 0) n->Nudge({inside + shift.x, shift.y});
    placed.push_back({r.x + shift.x, r.y + shift.y, r.width, r.height});
  }
}

}  // namespace ev
