// The wave result screen as the player sees it: a dimmed field, a framed box with the title,
// the highest wave, the payout row with icons, the gem hint, the catch-up line (the box grows
// to make room for it), the claim or continue button and the auto-collect countdown. It shows whatever the result screen's logic holds (shown
// while that screen is shown) and its buttons call that logic's Claim and Continue.
#pragma once
#include "engine/node.h"
#include <vector>

#include "economy/resource_data.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/currency/ui_currency_group.h"

namespace ev {

class UIWinScreen;

class UIWinScreenView : public Component {
 public:
  static constexpr float kBoxScale = 1.55f;  // the logic's heights are for a smaller box
  static constexpr float kCatchUpRoom = 80;   // extra box height while the catch-up line shows

  // Builds the widgets under this node (a stretched widget).
  void Build();
  bool Shown() const { return shown; }
  Button* ClaimButton() const { return claim.Get(); }
  Button* ContinueButton() const { return cont.Get(); }
  UICurrencyGroup* PayoutRow() const { return row.Get(); }
  Text* Title() const { return title.Get(); }
  Text* CatchUpLine() const { return catchUp.Get(); }
  Widget* Frame() const { return box.Get(); }

  void LateUpdate() override;

 private:
  void Mirror(UIWinScreen& logic);
  void SetShown(bool on);
  Ref<CanvasGroup> group;
  Ref<Widget> box;
  Ref<Text> title, highest, gem, catchUp, timer, claimLabel;
  Ref<Image> skullLeft, skullRight;
  Ref<Button> claim, cont;
  Ref<UICurrencyGroup> row;
  bool shown = false;
  bool filled = false;
  std::vector<ResourceData> lastPayout;
};

}  // namespace ev
