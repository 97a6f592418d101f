/*
 * Turns a back-key event into a press of CloseButton. Back runs Check at once or after kDelay;
 * Check then claims the key press through the shared TriggeredMethod flag, so the first eligible
 * handler wins.
 */
#include "ui/ui_go_back.h"

#include "engine/ui/button.h"
#include "ui/android_input_handler.h"
#include "ui/panel.h"

namespace ev {

void UIGoBack::OnEnable() {
  token = Subscription(AndroidInputHandler::OnInputBack(), [this] { Back(); });
  subscribed = true;
}

void UIGoBack::OnDisable() {
  if (subscribed) token.Reset();
  subscribed = false;
}

void UIGoBack::Back() {
  if (Instantly) Check();
  else StartRoutine(CheckLater());
}

Routine UIGoBack::CheckLater() {
  co_await WaitForSecondsRealtime(kDelay);
  // Eligibility is judged after the wait, so a pop-up opened meanwhile still blocks the press.
  Check();
}

bool UIGoBack::Eligible() const {
  Button* close = CloseButton.Get();
  if (!close || !close->IsActiveAndEnabled() || !close->IsInteractable()) return false;
  // MyPanel takes precedence; ObjectToCheck matters only when no panel is set.
  if (Panel* p = MyPanel.Get()) {
    if (!p->IsOpen()) return false;
  } else {
    Node* obj = ObjectToCheck ? ObjectToCheck.Get() : &GetNode();
    if (!obj->ActiveInHierarchy()) return false;
  }
  for (auto& p : PanelsToCheck)
    if (Panel* panel = p.Get(); panel && panel->IsOpen()) return false;
  for (auto& o : ObjectsToCheck)
    if (Node* n = o.Get(); n && n->ActiveInHierarchy()) return false;
  return true;
}

void UIGoBack::Check() {
  if (AndroidInputHandler::IsTutorialActive() || AndroidInputHandler::TriggeredMethod) return;
  if (!Eligible()) return;
  // Set before the click, so handlers run by the click already see the press as taken.
  AndroidInputHandler::TriggeredMethod = true;
  Button* close = CloseButton.Get();
  close->onPointerDown.Raise();
  close->Click();
}

}  // namespace ev
