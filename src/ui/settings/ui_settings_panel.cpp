/*
 * Builds the settings screen and carries out what its controls ask for. Create lays out the
 * widgets, adds the component to the screen's root and connects the handlers. A switch handler
 * changes the stored preference and the live setting, then Refresh redraws the controls from what
 * is stored. The tournament address goes through ApplyServiceAddress, and its status line is
 * redrawn on a half-second timer apart from the other controls, so an address being typed is not
 * overwritten. ApplyStoredSettings is static and needs no panel, so saved options can take effect
 * without this screen.
 */
#include "ui/settings/ui_settings_panel.h"

#include "combat/popoff_text_manager.h"
#include "core/helper.h"
#include "economy/resource_type.h"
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
#include "run/game_manager.h"
#include "ui/panel_manager.h"
#include "ui/tournament/tournament_service_note.h"
#include "ui/settings/ui_save_transfer_screen.h"
#include "ui/settings/ui_statistics_screen.h"
#include "ui/ui_go_back.h"

namespace ev {

namespace {
constexpr float kRowHeight = 110;
constexpr float kRowGap = 14;
constexpr float kServiceHeight = 300;
constexpr float kButtonHeight = 104, kButtonStep = 120;

// Rows stack by index at a step of 110 + 14 = 124, so index 4 starts 496 below the top of the
// content. The box is made unticked; for the first three rows Refresh puts in the stored state.
Toggle* Row(Node* content, const std::string& name, const std::string& label, int index) {
  Toggle* t = ui::MakeCheckBox(content, name, label, false);
  ui::TopStrip(&t->GetNode(), index * (kRowHeight + kRowGap), kRowHeight, 40);
  return t;
}

// Buttons two to a row: column 0 on the left, 1 on the right.
Button* GridButton(Node* content, const std::string& name, const std::string& label, float top, int column, Color color) {
  Button* b = ui::MakeButton(content, name, label, color, ui::Fonts::Small);
  // The column picks the edge the button hangs from: column 0 sits 40 in from the left, column 1
  // sits 40 in from the right. Offsets count upwards from the top anchor, so the distance down is
  // passed negative.
  ui::At(&b->GetNode(), {column == 0 ? 0.0f : 1.0f, 1}, {column == 0 ? 40.0f : -40.0f, -top}, {460, kButtonHeight});
  return b;
}

// A sample shown in each notation: the button says what the numbers will look like.
constexpr double kNotationSample = 12345678;
}  // namespace

// Widgets come first and the component after them, because the component is then given references
// to the controls it has to redraw. The handlers capture the component as a plain pointer; the
// controls they hang on sit under the same root as the component.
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
  // Music and effects get no handler of this panel and Refresh leaves them alone. Each row is
  // handed, with its label, to an AudioToggleButton on its own node, told by AudioType which
  // channel it stands for.
  for (auto [t, type] : {std::pair{music, AudioPlayer::MUSIC}, std::pair{sfx, AudioPlayer::SFX}}) {
    auto* a = t->GetNode().AddComponent<AudioToggleButton>();
    a->AudioType = type;
    a->SetWidgets(t, t->GetNode().Find("Label")->GetComponent<Text>());
  }
  // The tournament service: its address and how the game stands with it.
  const float serviceTop = 5 * (kRowHeight + kRowGap);
  // The five rows above take 5 * 124 = 620, so this block starts there. Another row needs that
  // factor raised, or it would lie under the service block.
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
  // With the service block at 620 this gives 620 + 300 + 20 = 940. The button rows then start at
  // 940, 1060, 1180 and 1300, and the version label at 1426.
  const float top = serviceTop + kServiceHeight + 20;
  Button* notation = GridButton(c, "NotationButton", "", top, 0, ui::Palette::SurfaceHigh);
  Button* statistics = GridButton(c, "StatisticsButton", "Statistics", top, 1, ui::Palette::SurfaceHigh);
  Button* exportSave = GridButton(c, "ExportButton", "Export save", top + kButtonStep, 0, ui::Palette::SurfaceHigh);
  Button* importSave = GridButton(c, "ImportButton", "Import save", top + kButtonStep, 1, ui::Palette::SurfaceHigh);
  Button* optOut = GridButton(c, "OptOutButton", "Opt out of data sharing", top + 2 * kButtonStep, 0, ui::Palette::SurfaceHigh);
  Button* privacy = GridButton(c, "PrivacyButton", "Privacy policy", top + 2 * kButtonStep, 1, ui::Palette::SurfaceHigh);
  Button* forum = GridButton(c, "ForumButton", "Player forum", top + 3 * kButtonStep, 0, ui::Palette::SurfaceHigh);
  Button* quit = GridButton(c, "QuitButton", "Quit game", top + 3 * kButtonStep, 1, ui::Palette::AccentDark);
  Text* version = ui::Label(c, "VersionLabel", "", ui::Fonts::Small, ui::Palette::TextDim);
  ui::TopStrip(&version->GetNode(), top + 4 * kButtonStep + 6, 64, 300);
  // Taps on it are counted (the tester tools listen); the label itself does nothing.
  version->raycastTarget = true;
  // Read once while building: without a GameManager at this moment the label stays empty, as
  // Refresh does not fill it in.
  if (const GameManager* gm = GameManager::Ins()) version->text = gm->VersionLabel();

  auto* s = root->AddComponent<UISettingsPanel>();
  s->damageToggle = damage;
  s->frameToggle = frame;
  s->pushToggle = push;
  s->optOutButton = optOut;
  s->addressField = address;
  s->statusText = status;
  // Submitting the field and pressing Apply run the same method, so both get the same trimming,
  // check and refusal.
  address->onSubmit.Subscribe([s](const std::string&) { s->ApplyServiceAddress(); });
  apply->onClick.Subscribe([s] { s->ApplyServiceAddress(); });
  s->notationLabel = ui::ButtonLabel(notation);
  damage->onValueChanged.Subscribe([s](bool) { s->ToggleDamageNumbers(); });
  frame->onValueChanged.Subscribe([s](bool) { s->ToggleFrameRate(); });
  push->onValueChanged.Subscribe([s](bool) { s->TogglePushNotes(); });
  optOut->onClick.Subscribe([s] { s->OpenOptOut(); });
  privacy->onClick.Subscribe([s] { s->OpenPrivacyPolicy(); });
  forum->onClick.Subscribe([s] { s->OpenForum(); });
  quit->onClick.Subscribe([s] { s->Quit(); });
  notation->onClick.Subscribe([s] { s->CycleNotation(); });
  statistics->onClick.Subscribe([] { OpenScreen(UIStatisticsScreen::kPanelName); });
  exportSave->onClick.Subscribe([] {
    OpenScreen(UISaveTransferScreen::kPanelName);
    // Export is asked for after the screen has been opened, and is skipped when there is no such
    // screen. Import only opens the screen.
    if (UISaveTransferScreen* t = UISaveTransferScreen::Ins()) t->Export();
  });
  importSave->onClick.Subscribe([] { OpenScreen(UISaveTransferScreen::kPanelName); });
  return s;
}

// The defaults for absent keys are short notation, damage numbers on and 60 fps. Awake, Refresh
// and the toggle methods read the same keys with matching defaults; a changed default has to
// change in all of them, or the controls would show something other than what is in effect.
void UISettingsPanel::ApplyStoredSettings() {
  const PreferenceStore& prefs = PreferenceStore::Current();
  const int notation = prefs.GetInt(Helper::kNumberNotationKey, 0);
  // The stored number is checked before the cast, since a value outside 0 to 2 names no notation:
  // a stored 7 gives SHORT.
  Helper::SetNotation(notation >= 0 && notation <= 2 ? static_cast<NumberNotation>(notation) : NumberNotation::SHORT);
  PopoffTextManager::ShowDamageNumbers = prefs.GetInt(kDamageNumbersKey, 1) != 0;
  DisplaySettings::targetFrameRate = prefs.GetInt(kFrameRateKey, 0) == 1 ? 30 : 60;
}

void UISettingsPanel::Awake() {
  SetIns(this);
  ShowDamageNumbers = PreferenceStore::Current().GetInt(kDamageNumbersKey, 1) != 0;
  PopoffTextManager::ShowDamageNumbers = ShowDamageNumbers;
}

void UISettingsPanel::OnDestroy() {
  // Clears the singleton only if it still points here, so destroying an older panel does not
  // unregister a newer one.
  if (Ins() == this) SetIns(nullptr);
}

// Redraws from the stored values instead of trusting what the widgets show. It also replaces the
// text in the address field, which is why neither the timer nor a refused address comes through
// here.
void UISettingsPanel::Refresh() {
  const PreferenceStore& prefs = PreferenceStore::Current();
  ShowDamageNumbers = prefs.GetInt(kDamageNumbersKey, 1) != 0;
  // Set without notifying, because the change handlers flip the stored value: a notification from
  // here would undo the switch just made and call Refresh again.
  if (Toggle* t = damageToggle.Get()) t->SetIsOnWithoutNotify(ShowDamageNumbers);
  if (Toggle* t = frameToggle.Get()) t->SetIsOnWithoutNotify(prefs.GetInt(kFrameRateKey, 0) == 1);
  if (Toggle* t = pushToggle.Get()) t->SetIsOnWithoutNotify(prefs.GetInt(kPushNotesKey, 1) != 0);
  // The button is there only while the opted-out flag is 0, which is also the default when nothing
  // is stored.
  if (Button* b = optOutButton.Get()) b->GetNode().SetActive(prefs.GetInt(UITermsOfUse::kOptedOutKey, 0) == 0);
  if (Text* t = notationLabel.Get()) t->text = "Numbers: " + Helper::NumberString(kNotationSample, true, true);
  if (TextField* f = addressField.Get()) {
    const TournamentManager* tm = TournamentManager::Ins();
    // The manager's current address wins; the stored one stands in when there is no manager.
    f->SetText(tm ? tm->BackendUrl() : prefs.GetString(TournamentManager::kBackendUrlKey, ""));
  }
  RefreshServiceStatus();
}

void UISettingsPanel::Update() {
  // Unscaled time keeps the status moving when game time is slowed or stopped.
  sinceStatus += Time::unscaledDeltaTime;
  if (sinceStatus >= 0.5) RefreshServiceStatus();  // the service's answers come in meanwhile
}

// A refused address comes first, then the manager's own state, then a fixed line when there is no
// manager. The error therefore stays on show across the timed redraws until an address is accepted
// or the panel is shown again.
void UISettingsPanel::RefreshServiceStatus() {
  // Restarted on direct calls too, so the next timed redraw comes half a second after the latest
  // one.
  sinceStatus = 0;
  Color color = ui::Palette::TextDim;
  if (!addressError.empty()) {
    serviceStatus = addressError;
    color = ui::Palette::Bad;
  } else if (const TournamentManager* tm = TournamentManager::Ins()) {
    const TournamentServiceNote note = ServiceNoteFor(*tm, true);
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
  // An empty address skips the check because it is a valid choice: it means no service.
  if (!url.empty() && !BackendClient::IsUsableUrl(url)) {
    addressError = "\"" + url + "\" is not an address the game can use: enter http://host:port";
    Log::Warning("Settings: tournament service address refused: " + url);
    // Only the status is redrawn. Refresh would put the old address back in the field and the
    // player would lose the text to be corrected.
    RefreshServiceStatus();
    return;
  }
  addressError.clear();
  // Stored whether or not a manager exists, so the address is kept even when there is nobody to
  // use it now.
  PreferenceStore::Current().SetString(TournamentManager::kBackendUrlKey, url);
  if (TournamentManager* tm = TournamentManager::Ins()) tm->SetBackendUrl(url);
  // Brings the trimmed address into the field and replaces an earlier refusal in the status.
  Refresh();
}

void UISettingsPanel::CycleNotation() {
  // Steps 0, 1, 2 and back to 0, as (2 + 1) % 3 = 0. The 3 has to match the range accepted in
  // ApplyStoredSettings; a notation added here alone would fall back to SHORT at the next load.
  const auto next = static_cast<NumberNotation>((static_cast<int>(Helper::Notation()) + 1) % 3);
  Helper::SetNotation(next);
  PreferenceStore::Current().SetInt(Helper::kNumberNotationKey, static_cast<int>(next));
  // Every amount bound to a resource is written again in the new notation.
  if (AssetDatabase* db = AssetDatabase::Current())
    for (ResourceType* t : db->All<ResourceType>()) t->TriggerUpdate();
  Refresh();
}

void UISettingsPanel::OpenScreen(const std::string& panelName) {
  if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(panelName);
}

// Flips the member, not the value the toggle reports, so it relies on Refresh keeping member,
// store and toggle alike. The result goes to the store for later runs and to PopoffTextManager for
// this one.
void UISettingsPanel::ToggleDamageNumbers() {
  ShowDamageNumbers = !ShowDamageNumbers;
  PreferenceStore::Current().SetInt(kDamageNumbersKey, ShowDamageNumbers ? 1 : 0);
  PopoffTextManager::ShowDamageNumbers = ShowDamageNumbers;
  Refresh();
}

void UISettingsPanel::ToggleFrameRate() {
  // Anything but a stored 1 counts as 60 fps, so the first press with nothing stored gives 30.
  const bool thirty = PreferenceStore::Current().GetInt(kFrameRateKey, 0) != 1;
  PreferenceStore::Current().SetInt(kFrameRateKey, thirty ? 1 : 0);
  DisplaySettings::targetFrameRate = thirty ? 30 : 60;
  Refresh();
}

void UISettingsPanel::TogglePushNotes() {
  // A hook that is set takes over the whole change and the preference is not touched here, since
  // flipping it in both places would cancel out. Refresh then shows whatever is stored under
  // kPushNotesKey.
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
