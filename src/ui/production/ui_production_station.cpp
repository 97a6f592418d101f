/*
 * Builds a station's card once and redraws it from the station's current state. Build creates the
 * widgets, hands the input displays to the craft button as its cost icons and binds both queue
 * buttons; Refresh then copies amounts, queue, chance, time and lock state into them. Until Build
 * has set the station, Refresh returns at once. Separately from the redraw, an enabled card
 * listens for collected timers, and one that belongs to its own station starts the ingot's flight.
 */
#include "ui/production/ui_production_station.h"

#include <algorithm>

#include "core/helper.h"
#include "economy/player_stat_source.h"
#include "economy/resource_type.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "production/crafting_processor.h"
#include "production/processor.h"
#include "production/refinery.h"
#include "production/time_keeper.h"
#include "ui/common/ui_build.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/production/ui_queue_button.h"
#include "ui/production/ui_refinery_ingot.h"

namespace ev {

namespace {
constexpr float kBarWidth = 520, kBarHeight = 56;

// Sizes follow the height: with {145, 64} the icon is a 56 by 56 square and the amount starts 68
// from the left, clear of it. The caller may still turn off the check against the player's stock.
UICurrencyInfo* Display(Node* parent, const std::string& name, Vec2 at, Vec2 size, float font) {
  Widget* root = ui::Group(parent, name);
  ui::At(root, {0, 0.5f}, at, size);
  root->pivot = {0, 0.5f};
  Image* icon = ui::Block(&root->GetNode(), "Icon", Color::White());
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0, 0.5f}, {size.y / 2, 0}, {size.y - 8, size.y - 8});
  Text* amount = ui::Label(&root->GetNode(), "Amount", "", font, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  amount->bold = true;
  amount->wrap = false;
  ui::Fill(&amount->GetNode(), size.y + 4, 0, 0, 0);
  auto* info = root->GetNode().AddComponent<UICurrencyInfo>();
  info->SetWidgets(icon, amount);
  return info;
}

// The two station classes are tried in turn, since the bonus stat is read from each class's own
// field. Other stations, or a missing stat, give 0. A NaN or infinite stat also gives 0, so it
// can't spoil the output amounts it is added to.
float OutputBonus(const Processor& p) {
  const StatType* t = nullptr;
  if (auto* r = dynamic_cast<const Refinery*>(&p)) t = r->ST_RefineryOutput;
  if (auto* c = dynamic_cast<const CraftingProcessor*>(&p)) t = c->ST_RefineryOutput;
  const float v = t ? PlayerStatSource::Get(t) : 0.0f;
  return std::isfinite(v) ? v : 0.0f;
}

// A station of neither class counts as certain (1), which leaves the chance label empty.
float ChanceOf(const Processor& p) {
  if (auto* r = dynamic_cast<const Refinery*>(&p)) return r->SuccessChance;
  if (auto* c = dynamic_cast<const CraftingProcessor*>(&p)) return c->SuccessChance;
  return 1;
}
}  // namespace

// A negative limit means no limit: three queued runs read "3/10" with a limit of 10 and "3/~" with
// -1.
std::string UIProductionStation::QueueText(const Processor& p) {
  const int limit = p.GetMaxAllowedEntries();
  return std::to_string(p.QueueLength()) + "/" + (limit < 0 ? std::string("~") : std::to_string(limit));
}

// Call it once per card: the displays are appended to Inputs and Outputs, and the button bindings
// add subscriptions. A null station is accepted and gives a card with empty texts that Refresh
// leaves alone.
void UIProductionStation::Build(Processor* station) {
  Station = station;
  Node* n = &GetNode();
  Image* bg = n->AddComponent<Image>();
  bg->color = ui::Palette::SurfaceHigh;

  Image* icon = ui::Block(n, "Icon", Color::White(), station ? station->Icon : "");
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0, 1}, {24, -24}, {130, 130});
  Icon.Reset(icon);
  Text* name = ui::Label(n, "Name", station ? station->Name : "", ui::Fonts::Heading, ui::Palette::Accent,
                         Text::HorizontalAlignments::LEFT);
  name->bold = true;
  ui::At(&name->GetNode(), {0, 1}, {180, -18}, {640, 66});
  Name.Reset(name);
  Text* queue = ui::Label(n, "Queue", "", ui::Fonts::Body, ui::Palette::Text, Text::HorizontalAlignments::RIGHT);
  ui::At(&queue->GetNode(), {1, 1}, {-24, -20}, {200, 60});
  QueueLabel.Reset(queue);
  Text* desc = ui::Label(n, "Description", station ? station->Description : "", ui::Fonts::Small, ui::Palette::TextDim,
                         Text::HorizontalAlignments::LEFT);
  desc->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::At(&desc->GetNode(), {0, 1}, {180, -86}, {820, 80});
  Description.Reset(desc);

  // What one run takes and makes.
  Widget* row = ui::Group(n, "Recipe");
  ui::At(row, {0, 1}, {24, -200}, {980, 70});
  row->pivot = {0, 0.5f};
  Text* takes = ui::Label(&row->GetNode(), "Takes", "Takes", ui::Fonts::Small, ui::Palette::TextDim,
                          Text::HorizontalAlignments::LEFT);
  ui::At(&takes->GetNode(), {0, 0.5f}, {0, 0}, {110, 60});
  takes->GetNode().GetComponent<Widget>()->pivot = {0, 0.5f};
  // The inputs start at 110, 260 and 410, each 145 wide, so the last ends at 555, just before
  // "Makes" at 570.
  for (int i = 0; i < 3; ++i)
    Inputs.emplace_back(Display(&row->GetNode(), "Input" + std::to_string(i + 1), {110.0f + i * 150, 0}, {145, 64}, 34));
  Text* makes = ui::Label(&row->GetNode(), "Makes", "Makes", ui::Fonts::Small, ui::Palette::TextDim,
                          Text::HorizontalAlignments::LEFT);
  ui::At(&makes->GetNode(), {0, 0.5f}, {570, 0}, {110, 60});
  makes->GetNode().GetComponent<Widget>()->pivot = {0, 0.5f};
  // The outputs start at 680 and 830. The ingot's target below repeats the 680, so the two have to
  // move together.
  for (int i = 0; i < 2; ++i) {
    UICurrencyInfo* out = Display(&row->GetNode(), "Output" + std::to_string(i + 1), {680.0f + i * 150, 0}, {145, 64}, 34);
    out->CheckForAvailableResources = false;
    Outputs.emplace_back(out);
  }
  Text* chance = ui::Label(&row->GetNode(), "Chance", "", ui::Fonts::Small, ui::Palette::PrestigeTint,
                           Text::HorizontalAlignments::RIGHT);
  ui::At(&chance->GetNode(), {1, 0.5f}, {0, 0}, {120, 60});
  ChanceLabel.Reset(chance);

  // The head run's progress.
  Image* barBack = ui::Block(n, "TimeBarBack", ui::Palette::Surface);
  ui::At(&barBack->GetNode(), {0, 0}, {24, 34}, {kBarWidth, kBarHeight});
  Image* bar = ui::Block(&barBack->GetNode(), "Fill", ui::Palette::Accent);
  ui::Fill(&bar->GetNode());
  bar->fillMethod = Image::FillMethods::HORIZONTAL;
  bar->fillAmount = 0;
  TimeBar.Reset(bar);
  Image* marker = ui::Block(&barBack->GetNode(), "Marker", ui::Palette::Text);
  ui::At(&marker->GetNode(), {0, 0.5f}, {0, 0}, {6, kBarHeight + 10});
  TimeBarMarker.Reset(marker);
  Text* time = ui::Label(&barBack->GetNode(), "Time", "", ui::Fonts::Small, ui::Palette::Text);
  time->bold = true;
  ui::Fill(&time->GetNode());
  TimeLabel.Reset(time);

  // The buttons: one run (held: again and again), and as many as fit.
  Button* craft = ui::MakeButton(n, "QueueButton", "Craft", ui::Palette::AccentDark, ui::Fonts::Body);
  ui::At(&craft->GetNode(), {1, 0}, {-24 - 230 - 16, 18}, {230, 130});
  auto* qb = craft->GetNode().AddComponent<UIQueueButton>();
  // The craft button shares the card's input displays instead of having its own. Its Refresh
  // writes the amounts into them; the card itself only switches them on or off. They are added
  // before Bind because Bind ends with a first Refresh that draws them.
  for (const Ref<UICurrencyInfo>& i : Inputs) qb->CostIcons.push_back(i);
  qb->Bind(station, craft, ui::ButtonLabel(craft), false);
  QueueButton.Reset(qb);

  Button* max = ui::MakeButton(n, "MaxButton", "Max", ui::Palette::Edge, ui::Fonts::Small);
  ui::At(&max->GetNode(), {1, 0}, {-24, 18}, {230, 130});
  // Keeps the caption off the lower 64 units of the button, where the batch costs are placed.
  if (Text* l = ui::ButtonLabel(max)) ui::Fill(&l->GetNode(), 8, 64, 8, 4);
  auto* mb = max->GetNode().AddComponent<UIQueueButton>();
  // The batch cost differs from the cost of one run, so this button needs its own displays. They
  // start at 6, 80 and 154, and the last ends at 226 inside the 230 wide button.
  for (int i = 0; i < 3; ++i) {
    UICurrencyInfo* c = Display(&max->GetNode(), "Cost" + std::to_string(i + 1), {6.0f + i * 74, -30}, {72, 40}, 24);
    c->GetNode().GetComponent<Widget>()->anchorMin = c->GetNode().GetComponent<Widget>()->anchorMax = {0, 0.5f};
    mb->CostIcons.emplace_back(c);
  }
  mb->Bind(station, max, ui::ButtonLabel(max), true);
  MaxButton.Reset(mb);

  // The ingot that flies to the first output.
  Image* ingot = ui::Block(n, "Ingot", Color::White(), "");
  ingot->preserveAspect = true;
  ui::At(&ingot->GetNode(), {0, 1}, {0, 0}, {72, 72});
  // From and To are set after the component is added. That is enough, because Play goes through
  // ResetIngot, which places the ingot at the current From.
  auto* fly = ingot->GetNode().AddComponent<UIRefineryIngot>();
  // From the bar's end to the first output, in the card's top-left frame.
  fly->From = {kBarWidth - 12, -(400 - 34 - kBarHeight - 8)};
  // The row's offset of 24 plus the first output's 680 gives x = 704. The start works out as {508,
  // -302}: the bar's top lies 34 + 56 above the card's bottom, so 310 below its top, and the ingot
  // starts 8 higher. The 400 there stands for the card height and must follow
  // UIProductionScreen::kCardHeight.
  fly->To = {24 + 680, -164};
  Ingot.Reset(fly);

  // A closed station: a veil that takes the touches, the lock and what opens it.
  Image* veil = ui::Block(n, "Lock", ui::Palette::Shade);
  veil->raycastTarget = true;
  ui::Fill(&veil->GetNode());
  Image* lock = ui::Block(&veil->GetNode(), "LockImage", Color::White(), "ui_screens/lock");
  lock->preserveAspect = true;
  ui::At(&lock->GetNode(), {0, 0.5f}, {110, 0}, {120, 120});
  LockImage.Reset(lock);
  Text* req = ui::Label(&veil->GetNode(), "Requirements", "", ui::Fonts::Small, ui::Palette::Text,
                        Text::HorizontalAlignments::LEFT);
  req->verticalAlignment = Text::VerticalAlignments::MIDDLE;
  ui::Fill(&req->GetNode(), 220, 10, 20, 10);
  Requirements.Reset(req);
  LockOverlay.Reset(&veil->GetNode());
  Refresh();
}

void UIProductionStation::OnEnable() {
  // The callback captures this, so the subscription is kept only while the card is enabled and
  // dropped in OnDisable.
  collectedWatch = Subscription(TimeKeeper::OnTimerCollected(),
                                [this](const std::string& g, const TimeData* d) { Collected(g, d); });
}

void UIProductionStation::OnDisable() { collectedWatch.Reset(); }

void UIProductionStation::Collected(const std::string& group, const TimeData*) {
  // The event reports timers of other groups as well; a station's group is its TypeID.
  if (!Station || group != Station->TypeID) return;
  UIRefineryIngot* fly = Ingot.Get();
  if (!fly) return;
  // The ingot wears the icon of the first output. A station without outputs, or whose first output
  // has no type, passes an empty name instead of reading through a null pointer.
  const std::string sprite =
      !Station->ResourceOutput.empty() && Station->ResourceOutput[0].Type ? Station->ResourceOutput[0].Type->Icon : "";
  fly->Play(sprite);
}

void UIProductionStation::Refresh() {
  Processor* p = Station;
  if (!p) return;
  if (Text* t = QueueLabel.Get()) t->text = QueueText(*p);
  // Read once and added to each output alike: an amount of 2 with a bonus of 0.5 is shown as 2.5.
  const float bonus = OutputBonus(*p);
  for (size_t i = 0; i < Inputs.size(); ++i)
    if (UICurrencyInfo* c = Inputs[i].Get()) {
      // Displays beyond the recipe's length are hidden: with two inputs the third goes off. The
      // amounts come later, from the craft button's Refresh.
      const bool shown = i < p->ResourceInput.size();
      c->GetNode().SetActive(shown);
    }
  for (size_t i = 0; i < Outputs.size(); ++i)
    if (UICurrencyInfo* c = Outputs[i].Get()) {
      const bool shown = i < p->ResourceOutput.size();
      c->GetNode().SetActive(shown);
      if (shown) c->SetInfo(p->ResourceOutput[i].Type, p->ResourceOutput[i].Amount + bonus, false);
    }
  if (Text* t = ChanceLabel.Get()) {
    const float chance = ChanceOf(*p);
    // 0.75 reads "75%", a negative chance is raised to "0%", and 1 or more shows nothing.
    t->text = chance < 1 ? Helper::FormatFixed(std::max(0.0f, chance) * 100, 0, 0) + "%" : "";
  }
  // Has to run after the input loop above: it fills the shared displays, and it hides them again
  // while a manual run waits at the head, when a press costs nothing.
  if (UIQueueButton* b = QueueButton.Get()) b->Refresh();
  if (UIQueueButton* b = MaxButton.Get()) b->Refresh();

  const TimeData* head = nullptr;
  if (const TimeKeeper::Queue* q = p->CheckActiveEntries()) head = &q->front();
  // A head run with no time left, or with a Duration of -1, does not count as running.
  const bool running = head && head->TimeRemaining > 0 && head->Duration != -1;
  // CompletionPercentage is taken from 1, so a value of 0.25 fills 0.75 of the bar and puts the
  // marker at 0.75 * 520 = 390. A head that isn't running fills the bar; an empty queue leaves it
  // empty.
  const float fill = running ? static_cast<float>(1 - head->CompletionPercentage()) : (head ? 1.0f : 0.0f);
  if (Image* bar = TimeBar.Get()) bar->fillAmount = fill;
  if (Image* m = TimeBarMarker.Get()) {
    m->GetNode().SetActive(running);
    if (auto* w = m->GetNode().GetComponent<Widget>()) w->SetPosition({fill * kBarWidth, 0});
  }
  // TimeRemaining is in milliseconds, so 90000 is formatted as 90 seconds. "Ready" needs a station
  // without auto-collect; with it, a head that isn't running shows the length of a fresh run, the
  // same as an empty queue.
  if (Text* t = TimeLabel.Get()) {
    if (running) t->text = Helper::FormatTime(static_cast<float>(head->TimeRemaining / 1000.0));
    else if (head && !p->AutoCollect) t->text = "Ready";
    else t->text = "One run: " + Helper::FormatTime(p->FreshRunSeconds());
  }
  // A content error keeps the veil up even when the station is available.
  const bool open = p->IsAvailable && !p->HasContentError();
  if (Node* veil = LockOverlay.Get()) veil->SetActive(!open);
  if (Text* t = Requirements.Get()) t->text = p->RequirementsText();
  if (Image* lock = LockImage.Get()) {
    // Only a crafting station can hide the lock picture, through ShowLock; for other stations it
    // stays on and is seen whenever the veil is.
    auto* c = dynamic_cast<CraftingProcessor*>(p);
    lock->GetNode().SetActive(!c || c->ShowLock);
  }
}

}  // namespace ev
