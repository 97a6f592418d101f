// The settings screen: damage numbers, 30 fps mode, the notifications switch, music and
// effects, the tournament service's address (with how the game stands with it), the number
// notation, the statistics screen, export and import of the save, the opt-out of data sharing
// (only while not opted out), links, quitting and the version label. Refreshed every time it
// is shown; the service's status follows while it is open.
//
// Node paths under "[Panel] Settings": Content/{DamageNumbersToggle, FrameRateToggle,
// NotificationsToggle, MusicToggle, SfxToggle, Service/{Title, AddressField, ApplyButton,
// Status}, NotationButton, StatisticsButton, ExportButton, ImportButton, OptOutButton,
// PrivacyButton, ForumButton, QuitButton, VersionLabel}, Header/BackButton.
#pragma once
#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/panel.h"

namespace ev {

class Toggle;
class Button;
class Text;
class TextField;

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
  // Takes the address in the field: empty turns tournaments off, a usable http(s) address
  // is stored and used at once, anything else is refused with a note and changes nothing.
  void ApplyServiceAddress();
  // Short forms, then scientific, then engineering, then back (stored under "numberNotation").
  void CycleNotation();
  static void OpenScreen(const std::string& panelName);
  void Refresh();
  void RefreshServiceStatus();
  const std::string& ServiceStatusText() const { return serviceStatus; }

  // The stored options in effect from the start (damage numbers, frame rate, notation).
  static void ApplyStoredSettings();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void ShowPanel() override {
    addressError.clear();
    Refresh();
  }

 private:
  Ref<Toggle> damageToggle, frameToggle, pushToggle;
  Ref<Button> optOutButton;
  Ref<TextField> addressField;
  Ref<Text> statusText;
  std::string addressError;  // the refusal of the last address applied, until another is
  std::string serviceStatus;
  double sinceStatus = 0;
  Ref<Text> notationLabel;
};

}  // namespace ev
