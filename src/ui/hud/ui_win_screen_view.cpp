/*
 * Builds the result screen's widgets once, then copies the state of the UIWinScreen singleton into
 * them on each late update while that logic's node is active. Data flows one way, from logic to
 * widgets; the two buttons go back through the singleton, and their effect appears at the next
 * copy. Build must run first, since the copying skips widgets that do not exist. The payout row is
 * the exception to plain copying: it is refilled only on a new showing or when the payout differs
 * from the remembered one.
 */
#include "ui/hud/ui_win_screen_view.h"

#include <algorithm>

#include "engine/prefab.h"
#include "engine/ui/layout_group.h"
#include "engine/scene.h"
#include "run/ui_win_screen.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/common/ui_build.h"

namespace ev {

EV_REGISTER_COMPONENT(UIWinScreenView, "UIWinScreenView");

// The box doubles as the "already built" mark, so a second call adds nothing. An existing
// CanvasGroup on the node is reused.
void UIWinScreenView::Build() {
  if (box) return;
  Node* root = &GetNode();
  auto* g = root->GetComponent<CanvasGroup>();
  if (!g) g = root->AddComponent<CanvasGroup>();
  group.Reset(g);
  // The dimmed field behind the box takes the touches, so taps never reach the fight.
  auto* dim = root->AddComponent<Image>();
  dim->color = Color{0.02f, 0.01f, 0.04f, 0.62f};

  Widget* b = ui::Box(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {960, 760});
  box.Reset(b);
  auto* frame = b->GetNode().AddComponent<Image>();
  frame->spriteId = "ui_panel";
  Node* bn = &b->GetNode();
  title.Reset(ui::Label(bn, "Title", "", 60, {0.5f, 1}, {0, -100}, {700, 90}, ui::Palette::Gold));
  title->wrap = false;
  skullLeft.Reset(ui::Picture(bn, "SkullLeft", "skull_won", {0.5f, 1}, {-400, -100}, {84, 84}));
  skullRight.Reset(ui::Picture(bn, "SkullRight", "skull_won", {0.5f, 1}, {400, -100}, {84, 84}));
  highest.Reset(ui::Label(bn, "HighestWave", "", 36, {0.5f, 1}, {0, -176}, {860, 56}));

  Widget* rw = ui::Box(bn, "Payout", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {920, 110});
  auto* layout = rw->GetNode().AddComponent<RowLayout>();
  layout->spacing = 4;
  layout->mainAlignment = LayoutGroup::Alignments::CENTER;
  layout->crossAlignment = LayoutGroup::Alignments::CENTER;
  // This local hides the CanvasGroup member of the same name for the rest of the method; the
  // currency group is kept in row.
  auto* group = rw->GetNode().AddComponent<UICurrencyGroup>();
  for (int i = 0; i < 5; ++i) {
    UICurrencyInfo* info = ui::CurrencyDisplay(&rw->GetNode(), "Reward" + std::to_string(i), {180, 72}, 34);
    info->CheckForAvailableResources = false;
    info->Prefix = "+";
    group->AddDisplay(info);
  }
  row.Reset(group);
  gem.Reset(ui::Label(bn, "GemText", "", 34, {0.5f, 0.5f}, {0, -50}, {860, 50}, Color{0.55f, 0.9f, 0.95f, 1}));
  // Between the gem hint and the buttons, which move down by kCatchUpRoom / 2 while it shows.
  catchUp.Reset(ui::Label(bn, "CatchUpText", "", 34, {0.5f, 0.5f}, {0, -125}, {860, 50}, Color{1.0f, 0.68f, 0.38f, 1}));

  // Claim and Continue occupy the same spot and size. The logic's claimVisible and continueVisible
  // decide which is seen, so setting both would stack them.
  Button* c = ui::PushButton(bn, "ButtonClaim", "ui_button", "Claim", 44, {0.5f, 0}, {0, 150}, {560, 160});
  claim.Reset(c);
  if (Node* l = c->GetNode().Find("Label")) claimLabel.Reset(l->GetComponent<Text>());
  // The logic is looked up at the tap, not captured, so a tap without a result screen does
  // nothing.
  c->onClick.Subscribe([] {
    if (UIWinScreen* s = UIWinScreen::Ins()) s->Claim();
  });
  Button* k = ui::PushButton(bn, "ButtonContinue", "ui_button", "Continue", 50, {0.5f, 0}, {0, 150}, {560, 160});
  cont.Reset(k);
  k->onClick.Subscribe([] {
    if (UIWinScreen* s = UIWinScreen::Ins()) s->Continue();
  });
  timer.Reset(ui::Label(bn, "Timer", "", 32, {0.5f, 0}, {0, 50}, {700, 50}, Color{0.9f, 0.85f, 0.8f, 1}));
  // Needed although shown already starts false: LateUpdate acts only on a change, so without this
  // call the freshly built box would stay up until the first showing had ended.
  SetShown(false);
}

// The canvas group hides the dimmed field and stops its touches, while the box is switched off as
// a node. The view's own node stays active, because its LateUpdate is what brings the screen back.
void UIWinScreenView::SetShown(bool on) {
  shown = on;
  if (CanvasGroup* g = group.Get()) {
    g->alpha = on ? 1.0f : 0.0f;
    g->blocksRaycasts = on;
    g->interactable = on;
  }
  if (Widget* b = box.Get()) b->GetNode().SetActive(on);
  // The next showing then counts as a first fill, even if its payout equals the last one.
  if (!on) filled = false;
}

void UIWinScreenView::LateUpdate() {
  UIWinScreen* logic = UIWinScreen::Ins();
  const bool visible = logic && logic->GetNode().ActiveInHierarchy();
  // Runs before Mirror, so a screen that has just appeared gets its contents in the same frame.
  if (visible != shown) SetShown(visible);
  if (visible) Mirror(*logic);
}

void UIWinScreenView::Mirror(UIWinScreen& logic) {
  if (Text* t = title.Get()) t->text = logic.TextTitle;
  if (Text* t = highest.Get()) t->text = logic.TextHighestWave;
  if (Text* t = gem.Get()) {
    t->text = logic.TextGemText;
    t->GetNode().SetActive(logic.gemTextVisible);
  }
  if (Text* t = catchUp.Get()) {
    t->text = logic.TextCatchUp;
    t->GetNode().SetActive(logic.catchUpVisible);
  }
  if (Text* t = timer.Get()) {
    t->text = logic.TextTimer;
    t->GetNode().SetActive(logic.timerVisible);
  }
  if (Button* b = claim.Get()) b->GetNode().SetActive(logic.claimVisible);
  if (Button* b = cont.Get()) b->GetNode().SetActive(logic.continueVisible);
  if (Text* t = claimLabel.Get()) t->text = logic.TextClaimButton;
  // A sprite named by the logic wins over the won/lost pair.
  for (Image* s : {skullLeft.Get(), skullRight.Get()})
    if (s) s->spriteId = logic.skullSprite.empty() ? (logic.won ? "skull_won" : "skull_lost") : logic.skullSprite;
  // The floor of 560 applies before the catch-up room is added, so the line gains its 80 in either
  // case. A backgroundHeight of 400 gives 620, or 700 with the line; 300 gives 465, raised to 560,
  // or 640 with the line.
  if (Widget* b = box.Get())
    b->SetSize({960, std::max(560.0f, logic.backgroundHeight * kBoxScale) + (logic.catchUpVisible ? kCatchUpRoom : 0)});

  // The row comes last because a missing row ends the method here.
  UICurrencyGroup* r = row.Get();
  if (!r) return;
  r->GetNode().SetActive(logic.payoutVisible);
  const std::vector<ResourceData>& payout = logic.Payout();
  // Compares type and amount position by position, so the same entries in another order count as a
  // change.
  auto same = [&] {
    if (payout.size() != lastPayout.size()) return false;
    for (size_t i = 0; i < payout.size(); ++i)
      if (payout[i].Type != lastPayout[i].Type || payout[i].Amount != lastPayout[i].Amount) return false;
    return true;
  };
  // The flag passed to SetCurrency is true for the first fill of a showing and false for later
  // changes; an unchanged payout makes no call.
  if (!filled) {
    r->SetCurrency(payout, true);
    filled = true;
    lastPayout = payout;
  } else if (!same()) {
    r->SetCurrency(payout, false);
    lastPayout = payout;
  }
  // Entries worth nothing (the gems of an old wave) are not shown; the gem line follows the logic.
  for (size_t i = 0; i < r->CurrencyInfos.size() && i < payout.size(); ++i)
    if (UICurrencyInfo* info = r->CurrencyInfos[i].Get()) {
      bool on = payout[i].Type && payout[i].Amount > 0;
      if (logic.won && i == UIWinScreen::GEMS) on = on && logic.gemLineVisible;
      info->GetNode().SetActive(on);
    }
}

}  // namespace ev
