// The settings screen: damage numbers, 30 fps mode, the notifications switch, music and
// effects, the opt-out of data sharing (only while not opted out), links and quitting.
// Refreshed every time it is shown.
//
// Node paths under "[Panel] Settings": Content/{DamageNumbersToggle, FrameRateToggle,
// NotificationsToggle, MusicToggle, SfxToggle, OptOutButton, PrivacyButton, ForumButton,
// QuitButton}, Header/BackButton.
#pragma once
#include <functional>

#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/panel.h"

namespace ev {

class Toggle;
class Button;

class UISettingsPanel : public Singleton<UISettingsPanel>, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Settings";
  static constexpr const char* kDamageNumbersKey = "showTapDamageNumbers";
  static constexpr const char* kFrameRateKey = "use30fpsMode";
  static constexpr const char* kPushNotesKey = "AllowPushNotes";

  bool ShowDamageNumbers = true;
  // The notifications system switches its own preference; until it is there, the toggle
  // flips the stored switch itself.
  static inline std::function<void()> PushNotesToggle;

  static UISettingsPanel* Create(Scene& scene, Node* parent);

  void ToggleDamageNumbers();
  void ToggleFrameRate();
  void TogglePushNotes();
  void OpenOptOut();
  void OpenPrivacyPolicy();
  void OpenForum();
  void Quit();
  void Refresh();

  // The stored options in effect from the start (damage numbers, frame rate).
  static void ApplyStoredSettings();

  void Awake() override;
  void OnDestroy() override;
  void ShowPanel() override { Refresh(); }

 private:
  Ref<Toggle> damageToggle, frameToggle, pushToggle;
  Ref<Button> optOutButton;
};

}  // namespace ev
