/*
 * Builds and drives the tester menu, and sends its buttons and keys to DebugActions. Create puts
 * the component on its own canvas, and UseSettings fills the shortcut list; the nodes are made by
 * Build on the first Open and afterwards only shown or hidden. Update polls the keys and counts
 * taps on the version label each frame, whether or not the menu is open. Outcomes go through Show,
 * which stores and logs the message, and Refresh copies the stored state into whatever nodes
 * exist. Destructive actions wait in pending until Confirm runs them or Cancel or Close drops
 * them.
 */
#include "debug/debug_menu.h"

#include "core/helper.h"
#include "debug/ui_frame_timing_overlay.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"
#include "research/skill_manager.h"
#include "research/skill_type.h"
#include "run/area_manager.h"
#include "ui/common/ui_build.h"
#include "ui/settings/ui_settings_panel.h"

namespace ev {

EV_REGISTER_ASSET(DebugMenuSettings, "DebugMenuSettings");

// Fields that are absent take the same defaults as the members in the header. TapsToOpen is raised
// to at least 1, so a value of 0 or -3 means a single tap.
void DebugMenuSettings::Load(const json& f, AssetDatabase& db) {
  Grants = ResourceData::ListFromJson(f, "Grants", db, name);
  ExperienceGrant = JsonGet<double>(f, "ExperienceGrant", 10000);
  OfflineSteps = JsonGet<std::vector<double>>(f, "OfflineSteps", {3600});
  TapsToOpen = std::max(1, JsonGet<int>(f, "TapsToOpen", 5));
  TapWindowSeconds = JsonGet<double>(f, "TapWindowSeconds", 3);
}

namespace {
constexpr int kSortingOrder = 90;  // over every other canvas, the tutorial and pop-ups included
// Rows are 110 apart and buttons 96 high, which leaves a gap of 14 between rows.
constexpr float kButtonHeight = 96, kButtonStep = 110, kTop = 150;
constexpr const char* kVersionLabelPath = "Content/VersionLabel";

// Column 0 hangs from the parent's left edge and any other column from its right edge, each 30
// inside. Row 2 sits at 150 + 2 * 110 = 370 below the top.
Button* GridButton(Node* parent, const std::string& name, const std::string& label, int row, int column,
                   Color color = ui::Palette::SurfaceHigh) {
  Button* b = ui::MakeButton(parent, name, label, color, ui::Fonts::Small);
  ui::At(&b->GetNode(), {column == 0 ? 0.0f : 1.0f, 1}, {column == 0 ? 30.0f : -30.0f, -(kTop + row * kButtonStep)},
         {470, kButtonHeight});
  return b;
}

// Days are used only for whole days: 172800 gives 2 d, while 90000 falls through to hours as 25 h.
// Likewise 5400 is shown as 1.5 h and 90 as 1.5 min.
std::string DurationLabel(double seconds) {
  if (seconds >= 86400 && static_cast<long long>(seconds) % 86400 == 0) return Helper::AmountString(seconds / 86400) + " d";
  if (seconds >= 3600) return Helper::AmountString(seconds / 3600, 1) + " h";
  if (seconds >= 60) return Helper::AmountString(seconds / 60, 1) + " min";
  return Helper::AmountString(seconds, 1) + " s";
}

// With a SkillManager, its three tracks come in a fixed order and unset ones are skipped. Without
// one, every SkillType in the database is used, and with neither the list is empty.
std::vector<SkillType*> Tracks() {
  std::vector<SkillType*> out;
  if (SkillManager* sm = SkillManager::Ins()) {
    for (SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting})
      if (t) out.push_back(t);
  } else if (AssetDatabase* db = AssetDatabase::Current()) {
    out = db->All<SkillType>();
  }
  return out;
}

std::string TrackName(const SkillType& t) { return t.Name.empty() ? t.name : t.Name; }
}  // namespace

DebugMenu* DebugMenu::Create(Scene& scene, const DebugMenuSettings* settings) {
  Canvas* canvas = Canvas::Create(scene, kCanvasName, kSortingOrder);
  auto* m = canvas->GetNode().AddComponent<DebugMenu>();
  m->UseSettings(settings);
  return m;
}

// Null selects the built-in defaults. The pointer is kept, not a copy, so the settings must
// outlive the menu. Build reads them once for its buttons and key list, so call this before the
// menu is first opened.
void DebugMenu::UseSettings(const DebugMenuSettings* s) {
  settings = s ? s : &defaults;
  // F5 spends the first configured step, or an hour when no steps are configured.
  const double away = settings->OfflineSteps.empty() ? 3600 : settings->OfflineSteps.front();
  shortcuts = {{kOpenKey, "open or close this menu", [this] { IsOpen() ? Close() : Open(); }},
               {"F2", "frame timing on or off", [this] { ShowFrameTiming(!FrameTimingShown()); }},
               {"F3", "grant resources", [this] { GrantResources(); }},
               {"F4", "complete the current task", [this] { CompleteTask(); }},
               {"F5", "spend " + DurationLabel(away) + " away", [this, away] { AddOfflineTime(away); }}};
}

void DebugMenu::OnDestroy() {
  // The slot is cleared only if it still points here, so a menu that has registered since is not
  // dropped.
  if (Ins() == this) SetIns(nullptr);
}

void DebugMenu::Build() {
  // The nodes are built once; later calls return here for as long as the root exists.
  if (menu.Get()) return;
  Node* root = &ui::Group(&GetNode(), "DebugMenu")->GetNode();
  ui::Fill(root);
  Image* shade = ui::Block(root, "Shade", ui::Palette::Shade);
  shade->raycastTarget = true;  // nothing of the game behind is pressed while the menu is open
  ui::Fill(&shade->GetNode());
  Image* panel = ui::Block(root, "Panel", ui::Palette::Panel);
  ui::Fill(&panel->GetNode(), 20, 60, 20, 60);
  Node* p = &panel->GetNode();
  Text* title = ui::Label(p, "Title", "Tester tools", ui::Fonts::Heading, ui::Palette::Accent);
  title->bold = true;
  ui::TopStrip(&title->GetNode(), 30, 90, 30);
  Node* buttons = &ui::Group(p, "Buttons")->GetNode();
  ui::Fill(buttons);

  // The row counter runs through the whole grid. With three tracks and one offline step, tracks
  // take rows 1 to 3, zones 4, the step 5, timing 6 and the wiping buttons 7.
  int row = 0;
  GridButton(buttons, "GrantButton", "Grant resources", row, 0)->onClick.Subscribe([this] { GrantResources(); });
  GridButton(buttons, "TaskButton", "Complete task", row, 1)->onClick.Subscribe([this] { CompleteTask(); });
  for (SkillType* t : Tracks()) {
    ++row;
    // The callbacks capture the track's name rather than its pointer, so each press looks the
    // track up again.
    const std::string id = t->name, name = TrackName(*t);
    GridButton(buttons, "Exp" + id + "Button", "+" + Helper::NumberString(settings->ExperienceGrant, true) + " " + name + " exp",
               row, 0)
        ->onClick.Subscribe([this, id] { GrantExperience(id); });
    GridButton(buttons, "Prestige" + id + "Button", "Prestige " + name, row, 1, ui::Palette::PrestigeTint)
        ->onClick.Subscribe([this, id] { GrantPrestige(id); });
  }
  ++row;
  GridButton(buttons, "ZoneBackButton", "Previous zone", row, 0)->onClick.Subscribe([this] { StepZone(-1); });
  GridButton(buttons, "ZoneNextButton", "Next zone", row, 1)->onClick.Subscribe([this] { StepZone(1); });
  for (size_t i = 0; i < settings->OfflineSteps.size(); ++i) {
    // Two steps share a row: steps 0 and 1 sit side by side and step 2 starts the next, so three
    // steps take two rows.
    if (i % 2 == 0) ++row;
    const double s = settings->OfflineSteps[i];
    GridButton(buttons, "Away" + std::to_string(i + 1) + "Button", "Spend " + DurationLabel(s) + " away", row,
               static_cast<int>(i % 2))
        ->onClick.Subscribe([this, s] { AddOfflineTime(s); });
  }
  ++row;
  // The label starts empty because Refresh writes it according to whether the overlay is showing.
  Button* timing = GridButton(buttons, "TimingButton", "", row, 0);
  timing->onClick.Subscribe([this] { ShowFrameTiming(!FrameTimingShown()); });
  timingLabel = ui::ButtonLabel(timing);
  GridButton(buttons, "CloseButton", "Close", row, 1)->onClick.Subscribe([this] { Close(); });
  ++row;
  GridButton(buttons, "ResetButton", "Reset progress", row, 0, ui::Palette::AccentDark)
      ->onClick.Subscribe([this] { AskResetProgress(); });
  GridButton(buttons, "DeleteButton", "Delete stored data", row, 1, ui::Palette::AccentDark)
      ->onClick.Subscribe([this] { AskDeleteStoredData(); });

  // Everything under the grid is placed from the last row used: when that is row 7, the message
  // starts at 150 + 8 * 110 + 10 = 1040.
  const float below = kTop + (row + 1) * kButtonStep + 10;
  Text* msg = ui::Label(p, "Message", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  ui::TopStrip(&msg->GetNode(), below, 110, 40);
  messageText = msg;
  std::string list = "Keys:";
  for (const Shortcut& s : shortcuts) list += "\n" + s.key + "  " + s.what;
  Text* keys = ui::Label(p, "Shortcuts", list, 30, ui::Palette::TextDim, Text::HorizontalAlignments::LEFT);
  keys->verticalAlignment = Text::VerticalAlignments::TOP;
  // One line of 40 for the heading and one per shortcut, plus 20 to spare: five shortcuts give
  // 260.
  ui::TopStrip(&keys->GetNode(), below + 120, 40.0f * (shortcuts.size() + 1) + 20, 40);

  Image* confirm = ui::Block(p, "Confirm", ui::Palette::Surface);
  // Takes the presses that land on the box, so they do not reach buttons beneath it.
  confirm->raycastTarget = true;
  ui::At(&confirm->GetNode(), {0.5f, 0.5f}, {0, 0}, {900, 420});
  Text* q = ui::Label(&confirm->GetNode(), "Question", "", ui::Fonts::Body, ui::Palette::Text);
  ui::TopStrip(&q->GetNode(), 30, 200, 40);
  questionText = q;
  Button* yes = ui::MakeButton(&confirm->GetNode(), "YesButton", "Yes", ui::Palette::AccentDark, ui::Fonts::Body);
  ui::At(&yes->GetNode(), {0, 0}, {50, 40}, {370, 110});
  yes->onClick.Subscribe([this] { Confirm(); });
  Button* no = ui::MakeButton(&confirm->GetNode(), "NoButton", "Cancel", ui::Palette::SurfaceHigh, ui::Fonts::Body);
  ui::At(&no->GetNode(), {1, 0}, {-50, 40}, {370, 110});
  no->onClick.Subscribe([this] { Cancel(); });
  confirmGroup = &confirm->GetNode();
  menu = root;
  // Needed right after building: it hides the confirm box when nothing is pending and fills in the
  // empty labels.
  Refresh();
}

void DebugMenu::Open() {
  Build();
  if (Node* n = menu.Get()) n->SetActive(true);
  Refresh();
}

void DebugMenu::Close() {
  // An unanswered question is forgotten, so reopening does not bring it back; the Refresh in Open
  // then hides the box.
  pending = nullptr;
  if (Node* n = menu.Get()) n->SetActive(false);
}

bool DebugMenu::IsOpen() const {
  const Node* n = menu.Get();
  return n && n->ActiveSelf();
}

// The overlay is created the first time it is asked for, and under this component's node rather
// than the menu root, so it stays on screen when the menu closes.
void DebugMenu::ShowFrameTiming(bool shown) {
  if (shown && !overlay.Get()) overlay = UIFrameTimingOverlay::Create(&GetNode());
  if (UIFrameTimingOverlay* o = overlay.Get()) o->GetNode().SetActive(shown);
  Refresh();
}

bool DebugMenu::FrameTimingShown() const {
  const UIFrameTimingOverlay* o = overlay.Get();
  return o && o->GetNode().ActiveSelf();
}

DebugOutcome DebugMenu::GrantResources() {
  // The combined outcome counts as done if at least one grant succeeded; the messages of successes
  // and refusals are joined with "; ".
  DebugOutcome all{false, ""};
  for (const ResourceData& r : settings->Grants) {
    if (!r.Type) continue;
    const DebugOutcome one = DebugActions::Grant(r.Type->name, r.Amount);
    all.done = all.done || one.done;
    all.message += (all.message.empty() ? "" : "; ") + one.message;
  }
  // Each attempted grant leaves some text, so an empty message means no entry had a resource type.
  if (all.message.empty()) all.message = "No grants are set up for the tester tools";
  Show(all);
  return all;
}

DebugOutcome DebugMenu::GrantExperience(const std::string& trackId) {
  const DebugOutcome o = DebugActions::GrantExperience(trackId, settings->ExperienceGrant);
  Show(o);
  return o;
}

DebugOutcome DebugMenu::GrantPrestige(const std::string& trackId) {
  const DebugOutcome o = DebugActions::GrantPrestige(trackId);
  Show(o);
  return o;
}

DebugOutcome DebugMenu::CompleteTask() {
  const DebugOutcome o = DebugActions::CompleteCurrentTask();
  Show(o);
  return o;
}

DebugOutcome DebugMenu::StepZone(int by) {
  // The sum is not clamped: stepping back from index 0 passes -1, which LoadZone refuses.
  const DebugOutcome o = DebugActions::LoadZone(AreaManager::CurrentAreaIndex + by);
  Show(o);
  return o;
}

DebugOutcome DebugMenu::AddOfflineTime(double seconds) {
  Scene* scene = Scene::Current();
  const DebugOutcome o = scene ? DebugActions::AddOfflineTime(*scene, seconds) : DebugOutcome{false, "No scene"};
  Show(o);
  return o;
}

void DebugMenu::AskResetProgress() {
  Ask("Reset all progress? Your settings stay; a copy of everything is kept aside.", [] { return DebugActions::ResetProgress(); });
}

void DebugMenu::AskDeleteStoredData() {
  Ask("Delete all stored data? The game starts as new; a copy is kept aside.", [] { return DebugActions::DeleteStoredData(); });
}

// Holds one question at a time; asking again replaces the earlier question and its action.
void DebugMenu::Ask(const std::string& q, std::function<DebugOutcome()> action) {
  question = q;
  pending = std::move(action);
  Refresh();
}

void DebugMenu::Confirm() {
  if (!pending) return;
  // The action is taken out and pending cleared before it runs, so the Refresh in Show finds
  // nothing pending and hides the box. The explicit null matters because a moved-from
  // std::function is left in an unspecified state.
  auto action = std::move(pending);
  pending = nullptr;
  Show(action());
}

void DebugMenu::Cancel() {
  pending = nullptr;
  Refresh();
}

void DebugMenu::Show(const DebugOutcome& outcome) {
  message = outcome.message;
  Log::Info("Tester tools: " + message);
  Refresh();
}

// May run before Build, when the references are empty and each line is skipped. The result of a
// key pressed while the menu is closed is therefore kept in message and appears on the next Open.
void DebugMenu::Refresh() {
  if (Text* t = messageText.Get()) t->text = message;
  if (Text* t = questionText.Get()) t->text = question;
  if (Node* n = confirmGroup.Get()) n->SetActive(static_cast<bool>(pending));
  if (Text* t = timingLabel.Get()) t->text = FrameTimingShown() ? "Frame timing: on" : "Frame timing: off";
}

// The window runs from the first tap, not the previous one. With 5 taps in 3 s, taps at 0, 1, 2
// and 3.5 leave a count of 1, because the last one starts a new series. A full series also closes
// an open menu.
void DebugMenu::CountTap() {
  const double now = Time::unscaledTime;
  if (taps == 0 || now - firstTapTime > settings->TapWindowSeconds) {
    taps = 0;
    firstTapTime = now;
  }
  if (++taps < settings->TapsToOpen) return;
  taps = 0;
  IsOpen() ? Close() : Open();
}

void DebugMenu::RunShortcuts() {
  // The list is walked by reference while actions run, so a shortcut must not call UseSettings,
  // which replaces it.
  for (const Shortcut& s : shortcuts)
    if (Input::GetKeyDown(s.key)) s.run();
}

void DebugMenu::Update() {
  RunShortcuts();
  if (!Input::pointerDown) return;
  // The version label takes no part in the game's input: its taps are only counted here.
  Scene* scene = Scene::Current();
  const Node* label = scene ? scene->Find(std::string("Canvas/") + UISettingsPanel::kPanelName + "/" + kVersionLabelPath) : nullptr;
  // The label itself must be what the pointer hits; a tap that lands on something covering it is
  // not counted.
  if (label && label->ActiveInHierarchy() && HitTestScreen(Input::pointerPosition).node == label) CountTap();
}

}  // namespace ev
