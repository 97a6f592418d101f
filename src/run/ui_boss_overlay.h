// The overlay that plays over the fight when a wave is won or lost. Its animation signals
// its end once (TriggerEvent), which runs the stored callback and forgets it; without an
// animation clock of its own the signal comes AnimLength real seconds after the start.
// The background fades in as the overlay starts and out once its element is done.
//
// Prefab component "UIBossOverlay", fields: AnimWin, AnimLoss (state names), AnimLength,
// BackgroundFadeSpeed (1 / seconds of a fade; 0: the background shows and goes at once).
#pragma once
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/singleton.h"

namespace ev {

class UIBossOverlay : public Singleton<UIBossOverlay> {
 public:
  std::string AnimWin = "BossOverlay_Win";
  std::string AnimLoss = "BossOverlay_Loss";
  float AnimLength = 1.0f;
  float BackgroundFadeSpeed = 4.0f;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;

  void PlayAnimation(bool won, std::function<void()> endCallback = nullptr);
  // The animation's event: calls the stored callback once.
  void TriggerEvent();
  void FadeBackground(float targetAlpha, float speed);

  float BackgroundAlpha() const { return backgroundAlpha; }
  bool BackgroundVisible() const { return backgroundVisible; }
  bool AnimatedElementVisible() const { return elementVisible; }
  const std::string& PlayingState() const { return playingState; }
  bool HasPendingCallback() const { return static_cast<bool>(callback); }

 private:
  Routine SignalEnd(float seconds);
  Routine Fade(float target, float speed);
  float backgroundAlpha = 0;
  bool backgroundVisible = false;
  bool elementVisible = false;
  std::string playingState;
  std::function<void()> callback;
  RoutineHandle signal, fade;
};

}  // namespace ev
