/*
 * Redraws the button from SpeedUpBoost every frame and forwards presses to it, keeping no state of
 * its own. Without a boost the icons show and the button is inert.
 */
#include "ui/hud/ui_speed_up_button.h"

#include "production/boost/speed_up_boost.h"

namespace ev {

void UISpeedUpButton::OnEnable() { LateUpdate(); }

void UISpeedUpButton::Press() {
  if (SpeedUpBoost* s = SpeedUpBoost::Ins()) s->Press();
  // Shows the result of the press at once.
  LateUpdate();
}

void UISpeedUpButton::LateUpdate() {
  const SpeedUpBoost* s = SpeedUpBoost::Ins();
  const bool running = s && s->Running();
  if (Node* icons = IconGroup.Get()) icons->SetActive(!running);
  if (Text* t = TextCaption.Get()) {
    t->GetNode().SetActive(running);
    t->text = s ? s->Caption() : "";
  }
  if (Button* b = ButtonSpeedUp.Get()) b->interactable = s && s->Pressable();
}

}  // namespace ev
