/*
 * Fits a dark plate behind the tally lines of a UIScroller. SetWidgets supplies the scroller and
 * the plate, and LateUpdate measures the lines afresh each frame, so the plate follows them as
 * they appear, move and fade.
 */
#include "ui/hud/ui_gain_column.h"

#include <algorithm>

#include "engine/prefab.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/currency/ui_scroller.h"
#include "ui/overlays/overlay_text_layout.h"

namespace ev {

EV_REGISTER_COMPONENT(UIGainColumn, "UIGainColumn");

void UIGainColumn::SetWidgets(UIScroller* s, Widget* b) {
  scroller.Reset(s);
  backing.Reset(b);
  if (b) {
    auto* img = b->GetComponent<Image>();
    if (!img) img = b->GetNode().AddComponent<Image>();
    img->color = BackingColor;
    img->raycastTarget = false;
  }
}

// The plate spans the ink of the lines (icon to the right edge), measured as the overlay
// layout measures them, in the column's own frame.
void UIGainColumn::LateUpdate() {
  Widget* b = backing.Get();
  UIScroller* s = scroller.Get();
  if (!b || !s) return;
  Widget* column = s->GetComponent<Widget>();
  // Inverted start bounds: the first counted line replaces all four, and if none counts, right
  // stays below left and the plate is hidden.
  float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
  for (const auto& ref : s->InfoLabels()) {
    UIPrestigeInfo* line = ref.Get();
    // Inactive or fully faded lines are skipped, or the plate would keep room for text nobody
    // sees.
    if (!line || !line->GetNode().ActiveSelf() || line->Alpha() <= 0) continue;
    Text* t = line->Label();
    Widget* w = line->GetComponent<Widget>();
    if (!t || !w || t->text.empty()) continue;
    const Rect ink = OverlayTextLayout::InkRect(*t);
    const Rect whole = w->VisualCanvasRect();
    left = std::min(left, ink.x);
    right = std::max(right, whole.x + whole.width);
    bottom = std::min(bottom, whole.y);
    top = std::max(top, whole.y + whole.height);
  }
  const bool shown = column && right > left;
  b->GetNode().SetActive(shown);
  if (!shown) return;
  const Rect c = column->VisualCanvasRect();
  b->SetAnchor({0, 0}).SetPivot({0, 0});
  // With anchor and pivot at the bottom left, the offset is taken from the column's corner. Lines
  // spanning x 130 to 400 and y 600 to 700, a column at (100, 500) and Padding 10 give position
  // (20, 90) and size (290, 120).
  b->anchoredPosition = {left - Padding - c.x, bottom - Padding - c.y};
  b->sizeDelta = {right - left + 2 * Padding, top - bottom + 2 * Padding};
}

}  // namespace ev
