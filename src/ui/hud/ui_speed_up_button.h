// The speed-up button of the game screen: idle it shows its icons and "Game Speed x2"; pressed
// it doubles the game speed and counts down "{0} sec." while waves run, then is pressable again.
#pragma once
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace ev {

class UISpeedUpButton : public Component {
 public:
  Ref<Button> ButtonSpeedUp;
  Ref<Text> TextCaption;
  Ref<Node> IconGroup;

  void OnEnable() override;
  void LateUpdate() override;
  void Press();
};

}  // namespace ev
