// The game's own question before the store's review: shown with a confirmation action;
// accepting runs it and closes, cancelling only closes. The interface layer draws it.
#pragma once
#include <functional>

#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class UIInAppReviewPrompt : public Singleton<UIInAppReviewPrompt> {
 public:
  void Awake() override { SetIns(this); }
  void OnDestroy() override {
    if (Ins() == this) SetIns(nullptr);
  }

  void ShowPrompt(std::function<void()> onConfirm);
  void AcceptReview();
  void CancelReview();
  void ClosePrompt();
  bool IsShown() const { return shown; }
  int TimesShown() const { return timesShown; }
  Event<>& OnChanged() { return changed; }

 private:
  std::function<void()> confirm;
  bool shown = false;
  int timesShown = 0;
  Event<> changed;
};

}  // namespace ev
