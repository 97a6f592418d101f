#include "ui/settings/ui_settings_panel.h"

#include "combat/popoff_text_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/services/display_settings.h"
#include "engine/services/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "ui/common/link_settings.h"
#include "ui/audio/audio_toggle_button.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"

namespace ev {

namespace {
constexpr float kRowHeight = 130;
constexpr float kRowGap = 22;

Toggle* Row(Node* content, const std::string& name, const std::string& label, int index) {
  Toggle* t = ui::MakeCheckBox(content, name, label, false);
  ui::TopStrip(&t->GetNode(), index * (kRowHeight + kRowGap), kRowHeight, 40);
  return t;
}

Button* ButtonRow(Node* content, const std::string& name, const std::string& label, float top, Color color) {
  Button* b = ui::MakeButton(content, name, label, color);
  ui::TopStrip(&b->GetNode(), top, 120, 120);
  return b;
}
}  // namespace

UISettingsPanel* UISettingsPanel::Create(Scene& scene, Node* parent) {
  const ScreenFrame screen = ScreenFrame::Make(scene, parent, kPanelName, "Settings");
  Node* root = screen.root;

  Widget* content = ui::Group(root, "Content");
  ui::Fill(&content->GetNode(), 30, 30, 30, ScreenFrame::kHeaderHeight + 40);
  Node* c = &content->GetNode();
  Toggle* damage = Row(c, "DamageNumbersToggle", "Show damage numbers", 0);
  Toggle* frame = Row(c, "FrameRateToggle", "30 FPS mode (saves battery)", 1);
  Toggle* push = Row(c, "NotificationsToggle", "Notifications", 2);
  Toggle* music = Row(c, "MusicToggle", "Music ON", 3);
  Toggle* sfx = Row(c, "SfxToggle", "SFX ON", 4);
  for (auto [t, type] : {std::pair{music, AudioPlayer::MUSIC}, std::pair{sfx, AudioPlayer::SFX}}) {
    auto* a = t->GetNode().AddComponent<AudioToggleButton>();
    a->AudioType = type;
    a->SetWidgets(t, t->GetNode().Find("Label")->GetComponent<Text>());
  }
  const float buttonsTop = 5 * (kRowHeight + kRowGap) + 30;
  Button* optOut = ButtonRow(c, "OptOutButton", "Opt out of data sharing", buttonsTop, ui::Palette::SurfaceHigh);
  Button* privacy = ButtonRow(c, "PrivacyButton", "Privacy policy", buttonsTop + 145, ui::Palette::SurfaceHigh);
  Button* forum = ButtonRow(c, "ForumButton", "Player forum", buttonsTop + 290, ui::Palette::SurfaceHigh);
  Button* quit = ButtonRow(c, "QuitButton", "Quit game", buttonsTop + 435, ui::Palette::AccentDark);

  auto* s = root->AddComponent<UISettingsPanel>();
  s->damageToggle = damage;
  s->frameToggle = frame;
  s->pushToggle = push;
  s->optOutButton = optOut;
  damage->onValueChanged.Subscribe([s](bool) { s->ToggleDamageNumbers(); });
  frame->onValueChanged.Subscribe([s](bool) { s->ToggleFrameRate(); });
  push->onValueChanged.Subscribe([s](bool) { s->TogglePushNotes(); });
  optOut->onClick.Subscribe([s] { s->OpenOptOut(); });
  privacy->onClick.Subscribe([s] { s->OpenPrivacyPolicy(); });
  forum->onClick.Subscribe([s] { s->OpenForum(); });
  quit->onClick.Subscribe([s] { s->Quit(); });
  return s;
}

void UISettingsPanel::ApplyStoredSettings() {
  const PreferenceStore& prefs = PreferenceStore::Current();
  PopoffTextManager::ShowDamageNumbers = prefs.GetInt(kDamageNumbersKey, 1) != 0;
  DisplaySettings::targetFrameRate = prefs.GetInt(kFrameRateKey, 0) == 1 ? 30 : 60;
}

void UISettingsPanel::Awake() {
  SetIns(this);
  ShowDamageNumbers = PreferenceStore::Current().GetInt(kDamageNumbersKey, 1) != 0;
  PopoffTextManager::ShowDamageNumbers = ShowDamageNumbers;
}

void UISettingsPanel::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UISettingsPanel::Refresh() {
  const PreferenceStore& prefs = PreferenceStore::Current();
  ShowDamageNumbers = prefs.GetInt(kDamageNumbersKey, 1) != 0;
  if (Toggle* t = damageToggle.Get()) t->SetIsOnWithoutNotify(ShowDamageNumbers);
  if (Toggle* t = frameToggle.Get()) t->SetIsOnWithoutNotify(prefs.GetInt(kFrameRateKey, 0) == 1);
  if (Toggle* t = pushToggle.Get()) t->SetIsOnWithoutNotify(prefs.GetInt(kPushNotesKey, 1) != 0);
  if (Button* b = optOutButton.Get()) b->GetNode().SetActive(prefs.GetInt(UITermsOfUse::kOptedOutKey, 0) == 0);
}

void UISettingsPanel::ToggleDamageNumbers() {
  ShowDamageNumbers = !ShowDamageNumbers;
  PreferenceStore::Current().SetInt(kDamageNumbersKey, ShowDamageNumbers ? 1 : 0);
  PopoffTextManager::ShowDamageNumbers = ShowDamageNumbers;
  Refresh();
}

void UISettingsPanel::ToggleFrameRate() {
  const bool thirty = PreferenceStore::Current().GetInt(kFrameRateKey, 0) != 1;
  PreferenceStore::Current().SetInt(kFrameRateKey, thirty ? 1 : 0);
  DisplaySettings::targetFrameRate = thirty ? 30 : 60;
  Refresh();
}

void UISettingsPanel::TogglePushNotes() {
  if (PushNotesToggle) {
    PushNotesToggle();
  } else {
    PreferenceStore& prefs = PreferenceStore::Current();
    prefs.SetInt(kPushNotesKey, prefs.GetInt(kPushNotesKey, 1) != 0 ? 0 : 1);
  }
  Refresh();
}

void UISettingsPanel::OpenOptOut() {
  if (UITermsOfUse* t = UITermsOfUse::Ins()) t->OpenOptOutScreen();
  else Log::Warning("No terms-of-use pop-up in this scene; cannot show the opt-out screen");
}

void UISettingsPanel::OpenPrivacyPolicy() {
  if (auto* l = LinkSettings::Current()) LinkSettings::Open(l->PrivacyPolicyUrl, "privacy policy");
}

void UISettingsPanel::OpenForum() {
  if (auto* l = LinkSettings::Current()) LinkSettings::Open(l->ForumUrl, "player forum");
}

void UISettingsPanel::Quit() { Platform::RequestQuit(); }

}  // namespace ev
