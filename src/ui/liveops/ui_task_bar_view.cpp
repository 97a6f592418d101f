/*
 * Builds the task bar and fills it from UITaskManager's state. Unlike a view that polls, it has no
 * per-frame work: Refresh runs once at the end of Create, on enabling, and whenever the manager
 * raises OnRedrawn. A tap on the button only asks the manager to complete the task; the bar
 * changes when the next redraw signal arrives.
 */
#include "ui/liveops/ui_task_bar_view.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/ui_task_manager.h"
#include "ui/common/ui_build.h"
#include "ui/overlays/ui_keep_clear.h"

namespace ev {

namespace {
constexpr float kTop = 300, kHeight = 170;
}

UITaskBarView* UITaskBarView::Create(Scene&, Node* hud) {
  Image* bg = ui::Block(hud, "TaskBar", ui::Palette::Surface);
  bg->raycastTarget = true;
  bg->GetNode().AddComponent<UIKeepClear>();  // over the field's top: plates drop below it
  ui::TopStrip(&bg->GetNode(), kTop, kHeight, 30);
  Node* bar = &bg->GetNode();
  auto* v = bar->AddComponent<UITaskBarView>();
  Image* icon = ui::Block(bar, "Icon", Color::White());
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0, 0.5f}, {80, 0}, {110, 110});
  Text* text = ui::Label(bar, "Text", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  text->bold = true;
  ui::At(&text->GetNode(), {0, 1}, {160, -22}, {420, 70});
  Image* back = ui::Block(bar, "ProgressBack", ui::Palette::Backdrop);
  ui::At(&back->GetNode(), {0, 0}, {160, 30}, {420, 44});
  // Created before the progress text, its sibling, so that the text is drawn over the fill.
  Image* fill = ui::Block(&back->GetNode(), "Fill", ui::Palette::Accent);
  fill->fillMethod = Image::FillMethods::HORIZONTAL;
  ui::Fill(&fill->GetNode());
  Text* progress = ui::Label(&back->GetNode(), "Progress", "", 30, ui::Palette::Text);
  ui::Fill(&progress->GetNode());
  Button* claim = ui::MakeButton(bar, "ClaimButton", "In Progress", ui::Palette::AccentDark, 30);
  ui::At(&claim->GetNode(), {1, 0.5f}, {-20, 0}, {250, 100});
  Image* rewardIcon = ui::Block(bar, "RewardIcon", Color::White());
  rewardIcon->preserveAspect = true;
  ui::At(&rewardIcon->GetNode(), {1, 0.5f}, {-380, 0}, {48, 48});
  Text* reward = ui::Label(bar, "Reward", "", 30, ui::Palette::PrestigeTint, Text::HorizontalAlignments::LEFT);
  ui::At(&reward->GetNode(), {1, 0.5f}, {-280, 0}, {90, 48});
  Text* mark = ui::Label(bar, "Exclamation", "!", ui::Fonts::Heading, ui::Palette::Bad);
  mark->bold = true;
  ui::At(&mark->GetNode(), {1, 1}, {-4, -4}, {40, 60});
  v->text = text;
  v->progress = progress;
  v->reward = reward;
  v->claimLabel = ui::ButtonLabel(claim);
  v->mark = mark;
  v->icon = icon;
  v->fill = fill;
  v->rewardIcon = rewardIcon;
  v->claim = claim;
  claim->onClick.Subscribe([] {
    if (UITaskManager* t = UITaskManager::Ins()) t->CompleteTask();
  });
  // The references are set only after the component was added, so a Refresh before this point
  // skips the widgets. This call gives them their first contents.
  v->Refresh();
  return v;
}

void UITaskBarView::OnEnable() {
  // Subscribes only if the manager exists at this moment, so it has to be there before the bar is
  // enabled.
  if (UITaskManager* t = UITaskManager::Ins()) sub = Subscription(t->OnRedrawn(), [this] { Refresh(); });
  Refresh();
}
// The handler captures this view, so it must not outlive the enabled state.
void UITaskBarView::OnDisable() { sub.Reset(); }

void UITaskBarView::Refresh() {
  const UITaskManager* t = UITaskManager::Ins();
  if (!t) return;
  const UITaskManager::BarState& s = t->State();
  // The bar's own node stays active on purpose: switching it off would disable this component,
  // drop the subscription and leave no signal to bring the bar back.
  for (Node* n : GetNode().Children()) n->SetActive(t->Visible() && s.hasTask);
  // The background sits on that same node, so the image is disabled instead of the node.
  if (Image* bg = GetNode().GetComponent<Image>()) bg->SetEnabled(t->Visible() && s.hasTask);
  // Without a task the widgets keep their old contents, which the lines above have already hidden.
  if (!s.hasTask) return;
  if (Text* x = text.Get()) x->text = s.text;
  if (Text* x = progress.Get()) x->text = s.progressText;
  // The share of the way from minimum to maximum: 15 between 10 and 30 gives 0.25. An empty range
  // (maximum not above minimum) shows a full bar and avoids dividing by zero.
  if (Image* x = fill.Get()) x->fillAmount = s.sliderMax > s.sliderMin ? static_cast<float>((s.sliderValue - s.sliderMin) / (s.sliderMax - s.sliderMin)) : 1.0f;
  if (Image* x = icon.Get()) x->spriteId = s.icon;
  if (Text* x = reward.Get()) x->text = s.rewardText;
  if (Image* x = rewardIcon.Get()) x->spriteId = s.rewardIcon;
  // Two separate flags: buttonInteractable decides whether it can be pressed, complete decides its
  // colour.
  if (Button* b = claim.Get()) {
    b->interactable = s.buttonInteractable;
    if (Image* img = b->GetNode().GetComponent<Image>()) img->color = s.complete ? ui::Palette::Good : ui::Palette::AccentDark;
  }
  if (Text* x = claimLabel.Get()) x->text = s.buttonLabel;
  if (Text* x = mark.Get()) x->GetNode().SetActive(s.complete);
}

}  // namespace ev
