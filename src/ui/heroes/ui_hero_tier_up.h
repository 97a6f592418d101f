// The hero-token reveal of the chest opening: the card slides in with the hero's model, logo
// and "+{0} Tokens", and the token bar fills from the count before the chest to the count
// after it. Each time the bar is full below the last tier the card celebrates: "{0} Unlocked!"
// with the padlock opening, or "{0} Tier Up!" with the tier-up effect and the new tier's
// model; a second later the bar starts again at 0 with the next tier's span. The tokens
// were paid before the reveal, so the roster commits the result (unlock, then tier) when the
// fill ends or the player closes the card, and the reveal goes on once the card has left.
#pragma once
#include <string>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/presentation/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/chests/ui_chest_reward_listener.h"

namespace ev {

class UIHeroTierUp : public UIChestRewardListener {
 public:
  Ref<Widget> Container;
  Ref<Image> Model, Logo, BarFill, Padlock, TierUpEffect;
  Ref<Text> TextTokens, TextBar, TextFanfare;
  Ref<Animator> Fanfare;
  Ref<Button> CloseButton;
  std::string SFX_Unlocked = "sfx_levelup";
  std::string SFX_TierUp = "sfx_levelup";
  // Slide distance in canvas units: the canvas width and a margin.
  float SlideDistance = 1580;

  // Every fanfare text, as it is shown.
  Event<const std::string&> OnAnnouncement;

  Routine TriggerListener(const ResourceType* type, int amount) override;
  // The close button: ends the fill at once and lets the card leave.
  void Close() { keepGoing = true; }
  bool Showing() const { return showing; }
  bool WaitingForClose() const { return waiting; }
  double BarValue() const { return barValue; }
  double BarMaximum() const { return barMax; }

  static UIHeroTierUp* Create(Node* parent);

 private:
  void ShowBar(double value, double maximum, bool full, int plainCount);
  void Announce(const std::string& text, const std::string& sfx);
  bool keepGoing = false;
  bool showing = false;
  bool waiting = false;
  double barValue = 0, barMax = 1;
};

}  // namespace ev
