// Closes a panel or pop-up on the back key by pressing its close button. It acts only while
// its panel is open (or, without a panel, ObjectToCheck is active), none of PanelsToCheck is
// open and none of ObjectsToCheck is active - a screen lists the pop-ups that can lie over it
// there - and only if no other handler acted on the same press.
#pragma once
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Button;
class Panel;

class UIGoBack : public Component {
 public:
  bool Instantly = true;
  static constexpr double kDelay = 0.1;  // real seconds, when not Instantly
  Ref<Button> CloseButton;
  Ref<Panel> MyPanel;
  Ref<Node> ObjectToCheck;  // default: its own object
  std::vector<Ref<Panel>> PanelsToCheck;
  std::vector<Ref<Node>> ObjectsToCheck;

  void Back();
  // Whether it would act now (ignoring TriggeredMethod).
  bool Eligible() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Check();
  Routine CheckLater();
  Subscription token;
  bool subscribed = false;
};

}  // namespace ev
