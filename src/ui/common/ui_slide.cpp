/*
 * Moves a widget sideways as a routine, one eased step per frame.
 */
#include "ui/common/ui_slide.h"

#include <algorithm>

#include "engine/time.h"
#include "engine/ui/widget.h"

namespace ev::ui {

float SmoothStep(double t) {
  const float x = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return x * x * (3 - 2 * x);
}

Routine SlideX(Widget* w, float from, float to, bool realTime, const bool* stop) {
  if (!w) co_return;
  double t = 0;
  while (t < 1 && !(stop && *stop)) {
    w->anchoredPosition.x = from + (to - from) * SmoothStep(t);
    t += 4 * (realTime ? Time::unscaledDeltaTime : Time::deltaTime);
    co_await NextFrame();
  }
  // The loop ends before placing t = 1, or early on a stop, so the target is set here.
  w->anchoredPosition.x = to;
}

}  // namespace ev::ui
