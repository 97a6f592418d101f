// Draws the task bar (UITaskManager's state) on the game screen: text, icon, progress,
// reward and the claim button with its exclamation mark.
#pragma once
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Text;
class Image;
class Button;
class Scene;

class UITaskBarView : public Component {
 public:
  static UITaskBarView* Create(Scene& scene, Node* hud);
  void OnEnable() override;
  void OnDisable() override;
  void Refresh();
  Button* ClaimButton() const { return claim.Get(); }

 private:
  Ref<Text> text, progress, reward, claimLabel, mark;
  Ref<Image> icon, fill, rewardIcon;
  Ref<Button> claim;
  Subscription sub;
};

}  // namespace ev
