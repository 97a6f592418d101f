/*
 * Drives the win or loss overlay with two independent routines: one waits out the animation and
 * runs the caller's callback, the other moves the background alpha. PlayAnimation starts both, and
 * the end of the wait hides the element, starts the fade-out and then signals.
 */
#include "run/ui_boss_overlay.h"

#include <algorithm>

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(UIBossOverlay, "UIBossOverlay");

void UIBossOverlay::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  AnimWin = JsonGet<std::string>(f, "AnimWin", AnimWin);
  AnimLoss = JsonGet<std::string>(f, "AnimLoss", AnimLoss);
  AnimLength = JsonGet<float>(f, "AnimLength", AnimLength);
  BackgroundFadeSpeed = std::max(0.0f, JsonGet<float>(f, "BackgroundFadeSpeed", BackgroundFadeSpeed));
}

void UIBossOverlay::Awake() {
  SetIns(this);
  backgroundAlpha = 0;
  elementVisible = false;
}

void UIBossOverlay::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UIBossOverlay::PlayAnimation(bool won, std::function<void()> endCallback) {
  backgroundVisible = true;
  elementVisible = true;
  playingState = won ? AnimWin : AnimLoss;
  callback = std::move(endCallback);
  // A wait left from an earlier play would otherwise run the new callback too early.
  if (signal) StopRoutine(signal);
  if (GetNode().ActiveInHierarchy()) {
    FadeBackground(1, BackgroundFadeSpeed);
    signal = StartRoutine(SignalEnd(AnimLength));
  } else {
    TriggerEvent();  // nothing would ever play it: signal at once
  }
}

void UIBossOverlay::TriggerEvent() {
  // Emptied before the call, so a callback that starts another animation does not have its new
  // callback wiped afterwards.
  auto cb = std::move(callback);
  callback = nullptr;
  if (cb) cb();
}

Routine UIBossOverlay::SignalEnd(float seconds) {
  if (seconds > 0) co_await WaitForSecondsRealtime(seconds);
  elementVisible = false;
  FadeBackground(0, BackgroundFadeSpeed);
  TriggerEvent();
}

void UIBossOverlay::FadeBackground(float targetAlpha, float speed) {
  // Only one fade may write backgroundAlpha at a time.
  if (fade) StopRoutine(fade);
  if (speed <= 0 || !GetNode().ActiveInHierarchy()) {
    backgroundAlpha = targetAlpha;
    if (targetAlpha <= 0) backgroundVisible = false;
    return;
  }
  fade = StartRoutine(Fade(targetAlpha, speed));
}

Routine UIBossOverlay::Fade(float target, float speed) {
  // Starts from the current alpha, so an interrupted fade does not jump. The time is 1 / speed
  // whatever the distance: speed 4 takes 0.25 seconds.
  const float start = backgroundAlpha;
  float t = 0;
  while (t < 1) {
    co_await NextFrame();
    t = std::min(1.0f, t + static_cast<float>(Time::unscaledDeltaTime) * speed);
    backgroundAlpha = start + (target - start) * t;
  }
  if (target <= 0) backgroundVisible = false;
}

}  // namespace ev
