// Draws the tutorial overlay from the Tutorial's state: the dimmed background (a tap on it
// goes to the tutorial unless the entry lets touches through), the speech bubble with the
// typed text, the finger over the highlighted object and the skip button.
#pragma once
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Text;
class Image;
class Button;
class Scene;
class Widget;

class TutorialOverlayView : public Component {
 public:
  static TutorialOverlayView* Create(Scene& scene);
  void LateUpdate() override;
  // Panel changes reach the tutorial's entries that wait for them.
  void OnEnable() override;
  void OnDisable() override;

 private:
  Node* FindHighlighted() const;
  Ref<Image> background, bubble, finger;
  Ref<Text> text, hint;
  Ref<Button> skip;
  Subscription opened, closed;
};

}  // namespace ev
