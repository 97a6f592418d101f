#include "ui/settings/ui_settings_panel.h"

#include "combat/popoff_text_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/services/display_settings.h"
#include "engine/services/platform.h"
#include "engine/ui/button.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text_field.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "liveops/tournament/backend_client.h"
#include "liveops/tournament/tournament_manager.h"
#include "ui/audio/audio_toggle_button.h"
#include "ui/common/link_settings.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "ui/tournament/tournament_service_note.h"
#include "ui/ui_go_back.h"

namespace ev {

namespace {
constexpr float kRowHeight = 130;
constexpr float kRowGap = 22;
constexpr float kServiceHeight = 300;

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
  // The tournament service: its address and how the game stands with it.
  const float serviceTop = 5 * (kRowHeight + kRowGap);
  Widget* service = ui::Group(c, "Service");
  ui::TopStrip(service, serviceTop, kServiceHeight, 40);
  Node* sv = &service->GetNode();
  Text* title = ui::Label(sv, "Title", "Tournament service", ui::Fonts::Small, ui::Palette::TextDim,
                          Text::HorizontalAlignments::LEFT);
  ui::TopStrip(&title->GetNode(), 0, 50);
  TextField* address = ui::MakeTextField(sv, "AddressField", "Not set: tournaments are offline", ui::Fonts::Small);
  address->maxLength = 200;
  address->shownLength = 40;
  ui::Fill(&address->GetNode(), 0, kServiceHeight - 165, 250, 55);
  Button* apply = ui::MakeButton(sv, "ApplyButton", "Apply", ui::Palette::Accent);
  ui::At(&apply->GetNode(), {1, 1}, {0, -55}, {230, 110});
  Text* status = ui::Label(sv, "Status", "", ui::Fonts::Small, ui::Palette::TextDim, Text::HorizontalAlignments::LEFT);
  ui::Fill(&status->GetNode(), 0, 0, 0, 175);

  const float buttonsTop = serviceTop + kServiceHeight + 20;
  Button* optOut = ButtonRow(c, "OptOutButton", "Opt out of data sharing", buttonsTop, ui::Palette::SurfaceHigh);
  // The two links share a row.
  Button* privacy = ui::MakeButton(c, "PrivacyButton", "Privacy policy", ui::Palette::SurfaceHigh);
  ui::At(&privacy->GetNode(), {0.5f, 1}, {-200, -(buttonsTop + 145)}, {380, 120});
  Button* forum = ui::MakeButton(c, "ForumButton", "Player forum", ui::Palette::SurfaceHigh);
  ui::At(&forum->GetNode(), {0.5f, 1}, {200, -(buttonsTop + 145)}, {380, 120});
  Button* quit = ButtonRow(c, "QuitButton", "Quit game", buttonsTop + 290, ui::Palette::AccentDark);

  auto* s = root->AddComponent<UISettingsPanel>();
  s->damageToggle = damage;
  s->frameToggle = frame;
  s->pushToggle = push;
  s->optOutButton = optOut;
  s->addressField = address;
  s->statusText = status;
  address->onSubmit.Subscribe([s](const std::string&) { s->ApplyServiceAddress(); });
  apply->onClick.Subscribe([s] { s->ApplyServiceAddress(); });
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
  if (TextField* f = addressField.Get()) {
    const TournamentManager* tm = TournamentManager::Ins();
    f->SetText(tm ? tm->BackendUrl() : prefs.GetString(TournamentManager::kBackendUrlKey, ""));
  }
  RefreshServiceStatus();
}

void UISettingsPanel::Update() {
  sinceStatus += Time::unscaledDeltaTime;
  if (sinceStatus >= 0.5) RefreshServiceStatus();  // the service's answers come in meanwhile
}

void UISettingsPanel::RefreshServiceStatus() {
  sinceStatus = 0;
  Color color = ui::Palette::TextDim;
  if (!addressError.empty()) {
    serviceStatus = addressError;
    color = ui::Palette::Bad;
  } else if (const TournamentManager* tm = TournamentManager::Ins()) {
    const TournamentServiceNote note = ServiceNoteFor(*tm);
    serviceStatus = note.text;
    color = note.color;
  } else {
    serviceStatus = "Used from the next start.";
  }
  if (Text* t = statusText.Get()) {
    t->text = serviceStatus;
    t->color = color;
  }
}

void UISettingsPanel::ApplyServiceAddress() {
  TextField* f = addressField.Get();
  if (!f) return;
  f->Blur();
  std::string url = f->GetText();
  url.erase(0, url.find_first_not_of(' '));
  url.erase(url.find_last_not_of(' ') + 1);
  while (!url.empty() && url.back() == '/') url.pop_back();  // "http://host:port/" is meant as the address
  if (!url.empty() && !BackendClient::IsUsableUrl(url)) {
    addressError = "\"" + url + "\" is not an address the game can use: enter http://host:port";
    Log::Warning("Settings: tournament service address refused: " + url);
    RefreshServiceStatus();
    return;
  }
  addressError.clear();
  PreferenceStore::Current().SetString(TournamentManager::kBackendUrlKey, url);
  if (TournamentManager* tm = TournamentManager::Ins()) tm->SetBackendUrl(url);
  Refresh();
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
