/*
 * Play restarts one coroutine that drives the node's scale, position and state string frame by
 * frame. ResetIngot gives the shared rest state, applied on waking, before each flight, at its end
 * and on disabling.
 */
#include "ui/production/ui_refinery_ingot.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"

namespace ev {

void UIRefineryIngot::Awake() { ResetIngot(); }

void UIRefineryIngot::OnDisable() {
  StopRoutine(flight);
  ResetIngot();
}

void UIRefineryIngot::ResetIngot() {
  state = "IngotIdle";
  if (auto* img = GetNode().GetComponent<Image>()) img->SetEnabled(false);
  if (auto* w = GetNode().GetComponent<Widget>()) {
    w->SetPosition(From);
    GetNode().SetLocalScale({1, 1, 1});
  }
}

void UIRefineryIngot::Play(const std::string& sprite) {
  if (!IsActiveAndEnabled()) return;
  // A press during a flight starts it over, so two routines never move the same widget.
  StopRoutine(flight);
  ResetIngot();
  if (auto* img = GetNode().GetComponent<Image>()) {
    img->spriteId = sprite;
    img->SetEnabled(true);
  }
  flight = StartRoutine(Fly());
}

Routine UIRefineryIngot::Fly() {
  state = "IngotFinished";
  Widget* w = GetNode().GetComponent<Widget>();
  // A short pop where the run ended.
  for (float t = 0; t < DelayBeforeTweening; t += static_cast<float>(Time::unscaledDeltaTime)) {
    // Triangle pulse: with a 0.35 s delay the scale is 1 at t = 0, peaks at 1.35 at 0.175 s and
    // falls back towards 1.
    const float s = 1 + 0.35f * std::clamp(1 - std::abs(2 * t / std::max(0.01f, DelayBeforeTweening) - 1), 0.0f, 1.0f);
    GetNode().SetLocalScale({s, s, 1});
    co_await NextFrame();
  }
  GetNode().SetLocalScale({1, 1, 1});
  state = "IngotCollected";
  float progress = 0;
  while (progress < 1) {
    // Speed 4 takes a quarter second; the clamp stops a long frame overshooting To.
    progress = std::min(1.0f, progress + TweenSpeed * static_cast<float>(Time::unscaledDeltaTime));
    const float eased = progress * progress * (3 - 2 * progress);
    if (w) w->SetPosition(Vec2::Lerp(From, To, eased));
    co_await NextFrame();
  }
  if (w) w->SetPosition(To);
  state = "IngotArrived";
  co_await WaitForSecondsRealtime(DelayBetweenTweens);
  ResetIngot();
}

}  // namespace ev
