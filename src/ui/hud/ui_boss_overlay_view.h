// The boss overlay as the player sees it: a dark veil over the field and a banner that flies
// in with "Victory!" or "Defeated" when a wave ends. It plays the overlay logic's state on
// its own animator and hands the animation's end back to the logic.
#pragma once
#include "engine/node.h"
#include "engine/presentation/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"

namespace ev {

class UIBossOverlayView : public Component {
 public:
  std::string WinText = "Victory!";
  std::string LossText = "Defeated";

  void Build(const AnimationSet* animations);
  Animator* BannerAnimator() const { return animator.Get(); }
  Widget* Banner() const { return banner.Get(); }
  Image* Veil() const { return veil.Get(); }

  void LateUpdate() override;

 private:
  Ref<Image> veil;
  Ref<Widget> banner;
  Ref<Image> bannerImage;
  Ref<Text> bannerText;
  Ref<Animator> animator;
  bool wasVisible = false;
};

}  // namespace ev
