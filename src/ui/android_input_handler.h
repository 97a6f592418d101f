// The device keys: the back key (Escape on a desktop) and the home key. Every back press
// clears TriggeredMethod and raises OnInputBack; the go-back handlers then race for it and
// the first eligible one sets TriggeredMethod, so one press closes one thing.
#pragma once
#include <functional>

#include "engine/component.h"
#include "engine/singleton.h"
#include "engine/event.h"

namespace ev {

class AndroidInputHandler : public Singleton<AndroidInputHandler> {
 public:
  static constexpr const char* kBackKey = "Escape";
  static constexpr const char* kHomeKey = "Home";

  static Event<>& OnInputBack();
  static Event<>& OnInputHome();
  // Set by the go-back handler that acted on the current back press.
  static inline bool TriggeredMethod = false;
  // Answers whether the tutorial holds the screen (then nothing closes); unset reads false.
  static inline std::function<bool()> TutorialActive;
  static bool IsTutorialActive();

  // Raises the back key as if it had been pressed.
  static void PressBack();
  // Back() on the current panel's go-back handler (not while the tutorial is active).
  void CloseCurrentPanel();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
};

}  // namespace ev
