/*
 * Holds one pending confirmation action; showing replaces it, and both answers end in ClosePrompt.
 */
#include "liveops/ui_in_app_review_prompt.h"

#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(UIInAppReviewPrompt, "UIInAppReviewPrompt");

void UIInAppReviewPrompt::ShowPrompt(std::function<void()> onConfirm) {
  confirm = std::move(onConfirm);
  shown = true;
  ++timesShown;
  changed.Raise();
}

void UIInAppReviewPrompt::AcceptReview() {
  if (!shown) return;
  // A copy is run because the action may itself close the prompt, clearing confirm during its own
  // call.
  auto action = confirm;
  if (action) action();
  ClosePrompt();
}

void UIInAppReviewPrompt::CancelReview() { ClosePrompt(); }

void UIInAppReviewPrompt::ClosePrompt() {
  confirm = nullptr;
  shown = false;
  changed.Raise();
}

}  // namespace ev
