/*
 * Shows the averaged frame timings in a strip at the top left, rewriting the text at a fixed
 * interval of unscaled time.
 */
#include "debug/ui_frame_timing_overlay.h"

#include <cstdio>

#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/common/ui_build.h"

namespace ev {

UIFrameTimingOverlay* UIFrameTimingOverlay::Create(Node* parent) {
  Image* back = ui::Block(parent, "FrameTiming", ui::Palette::Shade);
  ui::At(&back->GetNode(), {0, 1}, {0, 0}, {760, 56});
  Text* text = ui::Label(&back->GetNode(), "Label", "", 30, ui::Palette::Good, Text::HorizontalAlignments::LEFT);
  ui::Fill(&text->GetNode(), 16, 0, 8, 0);
  text->wrap = false;
  auto* overlay = back->GetNode().AddComponent<UIFrameTimingOverlay>();
  overlay->label = text;
  return overlay;
}

std::string UIFrameTimingOverlay::Line(const FrameTiming::Sample& s) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "logic %.2f ms | layout %.2f ms | draw %.2f ms", s.logicMs, s.layoutMs, s.drawMs);
  return buf;
}

// Returns a reference, so the fallback for a missing label is a static string that outlives the
// call.
const std::string& UIFrameTimingOverlay::Shown() const {
  static const std::string none;
  const Text* t = label.Get();
  return t ? t->text : none;
}

void UIFrameTimingOverlay::Update() {
  // Real time: a paused or sped-up game still shows how long its frames take.
  if (Time::unscaledTime < nextRefresh) return;
  // Counted from now rather than from the missed moment, so a long frame is not followed by a
  // burst of catch-up refreshes.
  nextRefresh = Time::unscaledTime + kRefreshSeconds;
  // There is nothing to average until a frame has been kept, so a placeholder is shown.
  if (Text* t = label.Get()) t->text = FrameTiming::FramesKept() > 0 ? Line(FrameTiming::Average()) : "measuring frames";
}

}  // namespace ev
