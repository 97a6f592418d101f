/*
 * Builds the generator screen in code and keeps it in step with GeneratorManager. Create lays out
 * the widgets and stores them in the panel's fields. RebuildBuffs fills the buff rows when the
 * panel is shown, after a power-up and when the generator finishes, while Refresh updates rate,
 * time and machine and also runs every frame while the panel is open. The state is read from the
 * manager each time, and a press goes back to it through IncreasePower.
 */
#include "ui/generator/ui_generator_panel.h"

#include "core/helper.h"
#include "engine/asset_database.h"
#include "engine/time.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/widget.h"
#include "production/boost/generator_manager.h"
#include "production/boost/temp_buff_data.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"

namespace ev {

// Reads the state back from the row's opacity, which RebuildBuffs sets to 1 for on and 0.5 for
// off. A row without a group counts as off.
bool UIGeneratorPanel::UIGeneratorBuff::IsOn() const {
  const CanvasGroup* g = Group.Get();
  return g && g->alpha >= 1.0f;
}

void UIGeneratorPanel::OnEnable() {
  // The rows are not part of the per-frame Refresh, so the end of a run has to rebuild them here.
  if (GeneratorManager* g = GeneratorManager::Ins())
    finishedWatch = Subscription(g->OnGeneratorFinished, [this] { RebuildBuffs(); });
}

void UIGeneratorPanel::OnDisable() { finishedWatch.Reset(); }

void UIGeneratorPanel::OnDestroy() {
  finishedWatch.Reset();
  if (Ins() == this) SetIns(nullptr);
}

void UIGeneratorPanel::ShowPanel() {
  RebuildBuffs();
  Refresh();
}

void UIGeneratorPanel::PressPowerUp() {
  if (GeneratorManager* g = GeneratorManager::Ins()) g->IncreasePower();
  // Raising the power can change the buff count, so the rows are redrawn at once instead of
  // waiting for another event.
  RebuildBuffs();
  Refresh();
}

void UIGeneratorPanel::RebuildBuffs() {
  const GeneratorManager* g = GeneratorManager::Ins();
  for (size_t i = 0; i < BuffRows.size(); ++i) {
    UIGeneratorBuff& row = BuffRows[i];
    // Rows and buffs pair up by index. A row without a buff is hidden, and so are all rows when
    // there is no manager.
    const TempBuffData* buff = g && i < g->Buffs.size() ? g->Buffs[i] : nullptr;
    if (Node* n = row.Root.Get()) n->SetActive(buff != nullptr);
    if (!buff) continue;
    // Buffs switch on in list order: with a BuffCount of 2, rows 0 and 1 are on and row 2 is
    // dimmed. The manager cannot be null here, since a buff was found through it.
    const bool on = static_cast<int>(i) < g->BuffCount;
    if (Text* t = row.TextName.Get()) t->text = buff->Name;
    if (Image* icon = row.Icon.Get()) icon->spriteId = buff->Icon;
    if (Image* mark = row.OnMark.Get()) mark->GetNode().SetActive(on);
    if (CanvasGroup* group = row.Group.Get()) group->alpha = on ? 1.0f : 0.5f;
  }
}

void UIGeneratorPanel::Refresh() {
  const GeneratorManager* g = GeneratorManager::Ins();
  if (!g) return;
  if (Text* t = TextRate.Get()) t->text = "+" + Helper::NumberString(g->CurrentPowerRate) + " per minute";
  // Scales a value out of 60 to a fraction: 45 fills the bar to 0.75. The quiet setter keeps this
  // from counting as a change made by the player.
  if (Slider* s = MinuteProgress.Get()) s->SetValueWithoutNotify(g->NextPowerIncrease / 60.0f);
  if (Text* t = TextTime.Get()) t->text = Helper::FormatTime(static_cast<float>(g->TimeRemaining));
  if (Animator* a = MachineAnimator.Get()) {
    a->Play(g->BuffCount > 0 ? "generator_running" : "generator_idle");
    // The machine runs faster with each active buff, three times as fast with three; idle plays at
    // 1 instead of the count of 0.
    a->speed = g->BuffCount > 0 ? static_cast<float>(g->BuffCount) : 1.0f;
  }
  if (Image* m = Machine.Get()) m->spriteId = g->BuffCount > 0 ? "generator_running" : "generator";
}

void UIGeneratorPanel::Update() {
  const Panel* panel = GetComponent<Panel>();
  // The Panel on the same node tells whether the screen is open; a closed one does no work and its
  // caption timer stands still.
  if (!panel || !panel->IsOpen()) return;
  Refresh();
  // Counts unscaled time, so the caption is put back about once a second even when game time is
  // stopped.
  captionTimer += Time::unscaledDeltaTime;
  if (captionTimer >= 1.0) {
    captionTimer = 0;
    if (Text* c = TextCaption.Get()) c->text = "Power Up!";
  }
}

UIGeneratorPanel* UIGeneratorPanel::Create(Scene& scene, Node* parent) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Generator");
  Node* root = frame.root;
  auto* panel = root->AddComponent<UIGeneratorPanel>();
  // The offsets from the top start below the frame's header. Each block begins past the end of the
  // one before: the rate strip takes 590 to 670 and the bar starts at 700, so a taller block means
  // moving those after it.
  const float top = ScreenFrame::kHeaderHeight;

  Image* machine = ui::Block(root, "Machine", Color::White(), "generator");
  machine->preserveAspect = true;
  ui::At(&machine->GetNode(), {0.5f, 1}, {0, -(top + 40)}, {520, 520});
  auto* anim = machine->GetNode().AddComponent<Animator>();
  // Without a current asset database the animator is left without its set.
  if (AssetDatabase* db = AssetDatabase::Current()) anim->animationSet = db->Get<AnimationSet>("AS_Generator");
  // Keeps the machine moving while game time is paused.
  anim->useUnscaledTime = true;
  panel->Machine = machine;
  panel->MachineAnimator = anim;

  Text* rate = ui::Label(root, "Rate", "", ui::Fonts::Heading, ui::Palette::Accent);
  rate->bold = true;
  ui::TopStrip(&rate->GetNode(), top + 590, 80);
  panel->TextRate = rate;
  Slider* minute = ui::Bar(root, "MinuteProgress", {0.5f, 1}, {0, -(top + 700)}, {760, 48},
                                   ui::Palette::SurfaceHigh, ui::Palette::Accent);
  // The bar only displays progress; Refresh writes its value and the player cannot drag it.
  minute->interactable = false;
  panel->MinuteProgress = minute;
  Text* time = ui::Label(root, "TimeLeft", "", ui::Fonts::Body, ui::Palette::Text);
  ui::TopStrip(&time->GetNode(), top + 760, 70);
  panel->TextTime = time;

  Widget* rows = ui::Group(root, "Buffs");
  ui::TopStrip(rows, top + 850, 480, 60);
  auto* column = rows->GetNode().AddComponent<ColumnLayout>();
  column->spacing = 16;
  // Three rows of 148 with two gaps of 16 need 476 units, which fits the 480 of the strip. A
  // fourth row would need a taller strip, and a fourth buff has no row to show in.
  for (int i = 0; i < 3; ++i) {
    Widget* row = ui::Group(&rows->GetNode(), "Buff" + std::to_string(i));
    row->SetSize({960, 148});
    auto* group = row->GetNode().AddComponent<CanvasGroup>();
    ui::Fill(&ui::Block(&row->GetNode(), "Back", ui::Palette::Surface)->GetNode());
    Image* icon = ui::Block(&row->GetNode(), "Icon", Color::White());
    icon->preserveAspect = true;
    ui::At(&icon->GetNode(), {0, 0.5f}, {20, 0}, {116, 116});
    Text* level = ui::Label(&row->GetNode(), "Level", "Level " + std::to_string(i + 1), ui::Fonts::Small,
                            ui::Palette::TextDim, Text::HorizontalAlignments::LEFT);
    ui::At(&level->GetNode(), {0, 1}, {160, -12}, {500, 50});
    Text* name = ui::Label(&row->GetNode(), "Name", "", ui::Fonts::Body, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    name->bold = true;
    ui::At(&name->GetNode(), {0, 0}, {160, 18}, {600, 70});
    Image* on = ui::Block(&row->GetNode(), "On", ui::Palette::Good, "ui_screens/check");
    ui::At(&on->GetNode(), {1, 0.5f}, {-30, 0}, {80, 80});
    // The braces fill UIGeneratorBuff by position, so this order has to match the order of its
    // fields. The empty name and icon are filled in by RebuildBuffs.
    panel->BuffRows.push_back({&row->GetNode(), name, icon, on, group});
  }

  Button* power = ui::MakeButton(root, "PowerUpButton", "Power Up!", ui::Palette::Accent, ui::Fonts::Title);
  ui::At(&power->GetNode(), {0.5f, 0}, {0, 50}, {620, 170});
  // Captures the panel as a plain pointer; the button is built under the panel's own root node.
  power->onClick.Subscribe([panel] { panel->PressPowerUp(); });
  panel->PowerUpButton = power;
  // Kept so that Update can write the caption again.
  panel->TextCaption = ui::ButtonLabel(power);
  return panel;
}

}  // namespace ev
