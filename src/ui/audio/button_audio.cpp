/*
 * Plays a sound when the button or toggle on the same node is touched. OnEnable remembers the
 * control and subscribes to its pointer-down event, and OnDisable releases both.
 */
#include "ui/audio/button_audio.h"

#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "ui/audio/game_audio.h"

namespace ev {

EV_REGISTER_COMPONENT(ButtonAudio, "ButtonAudio");

void ButtonAudio::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  CustomSFX_Pressed = JsonGet<std::string>(f, "CustomSFX_Pressed", CustomSFX_Pressed);
  CustomSFX_Failed = JsonGet<std::string>(f, "CustomSFX_Failed", CustomSFX_Failed);
}

Selectable* ButtonAudio::Control() const {
  // A Button wins over a Toggle; with neither the result is null and OnEnable subscribes to
  // nothing.
  if (auto* b = GetComponent<Button>()) return b;
  return GetComponent<Toggle>();
}

std::string ButtonAudio::ClipForPress() const {
  Selectable* c = control.Get();
  // No remembered control, as while disabled, counts as not interactable and gives the fail clip.
  const bool ok = c && c->IsInteractable();
  GameAudio* audio = GameAudio::Ins();
  if (ok) return !CustomSFX_Pressed.empty() ? CustomSFX_Pressed : (audio ? audio->SFX_ButtonPressed : "");
  return !CustomSFX_Failed.empty() ? CustomSFX_Failed : (audio ? audio->SFX_ButtonFail : "");
}

void ButtonAudio::OnEnable() {
  Selectable* c = Control();
  if (!c) return;
  control.Reset(c);
  // The clip is chosen at the touch, not here, so a control that was locked since then gives its
  // fail sound.
  token = Subscription(c->onPointerDown, [this] {
    if (GameAudio* audio = GameAudio::Ins()) audio->PlaySFX(ClipForPress(), 0);
  });
}

void ButtonAudio::OnDisable() {
  token.Reset();
  control.Reset();
}

}  // namespace ev
