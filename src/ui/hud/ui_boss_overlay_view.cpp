/*
 * Build makes the veil and a hidden banner once; LateUpdate then polls the UIBossOverlay logic and
 * copies its state onto them. The banner starts on the frame the logic's element turns visible and
 * is hidden once the logic has dropped it and both animations have stopped. Control flows back at
 * one point: the animation's "end" event calls TriggerEvent on the logic.
 */
#include "ui/hud/ui_boss_overlay_view.h"

#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "run/ui_boss_overlay.h"
#include "ui/common/ui_build.h"

namespace ev {

EV_REGISTER_COMPONENT(UIBossOverlayView, "UIBossOverlayView");

void UIBossOverlayView::Build(const AnimationSet* animations) {
  // The banner doubles as the built flag, so a second call adds no duplicate components.
  if (banner) return;
  Node* root = &GetNode();
  // Information only: the overlay never takes a touch.
  auto* g = root->AddComponent<CanvasGroup>();
  g->blocksRaycasts = false;
  g->interactable = false;
  auto* v = root->AddComponent<Image>();
  v->color = Color{0, 0, 0, 0};
  v->raycastTarget = false;
  veil.Reset(v);
  Widget* b = ui::Box(root, "Banner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 520}, {900, 300});
  banner.Reset(b);
  auto* img = b->GetNode().AddComponent<Image>();
  img->spriteId = "hud_banner_win";
  img->raycastTarget = false;
  bannerImage.Reset(img);
  bannerText.Reset(ui::Label(&b->GetNode(), "Text", WinText, 92, {0.5f, 0.5f}, {0, 6}, {760, 140}));
  ui::Picture(&b->GetNode(), "Skull", "hud_boss", {0.5f, 1}, {0, 10}, {130, 130});
  auto* a = b->GetNode().AddComponent<Animator>();
  a->animationSet = animations;
  a->useUnscaledTime = true;  // results play the same at any game speed
  // The logic is looked up when the event fires, not captured here, so the handler does nothing if
  // it is gone by then.
  a->OnAnimationEvent.Subscribe([](const std::string& name) {
    if (name == "end")
      if (UIBossOverlay* o = UIBossOverlay::Ins()) o->TriggerEvent();
  });
  animator.Reset(a);
  b->GetNode().SetActive(false);
}

void UIBossOverlayView::LateUpdate() {
  UIBossOverlay* logic = UIBossOverlay::Ins();
  if (!logic) return;
  // The veil is the logic's alpha scaled by 0.6, so a full alpha of 1 still lets the field show
  // through.
  if (Image* v = veil.Get()) v->color.a = logic->BackgroundVisible() ? logic->BackgroundAlpha() * 0.6f : 0.0f;
  const bool visible = logic->AnimatedElementVisible();
  Widget* b = banner.Get();
  if (!b) return;
  if (visible && !wasVisible) {
    // A playing state other than AnimWin is presented as a defeat.
    const bool won = logic->PlayingState() == logic->AnimWin;
    b->GetNode().SetActive(true);
    if (Image* i = bannerImage.Get()) i->spriteId = won ? "hud_banner_win" : "hud_banner_loss";
    if (Text* t = bannerText.Get()) t->text = won ? WinText : LossText;
    if (Animator* a = animator.Get()) a->Play(logic->PlayingState(), true);
  }
  // The banner stays until its own animation has run out, even if the logic's timer ends first.
  if (!visible && b->GetNode().ActiveSelf())
    if (Animator* a = animator.Get(); a && !a->IsPlaying(logic->AnimWin) && !a->IsPlaying(logic->AnimLoss))
      b->GetNode().SetActive(false);
  // Remembering the last value makes the start above run once per showing; without it the
  // animation would restart every frame.
  wasVisible = visible;
}

}  // namespace ev
