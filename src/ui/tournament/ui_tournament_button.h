// The tournament button on the game screen: locked until the highest wave passes the
// manager's UnlockWave (unless the player is in a tournament), then the event picture with a
// countdown or a ready/ended text and a mark when something waits for the player; while not
// logged in a word on the service ("Offline", "Connecting", "No Connection"). Redrawn on tournament updates, wave changes and accepted
// tasks. Opens "[Panel] Tournament".
//
// Node paths under the HUD: TournamentButton/{Icon, Label, Mark}.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Button;
class CanvasGroup;
class Image;
class Text;

class UITournamentButton : public Component {
 public:
  static constexpr const char* kSpriteEvent = "tournament_event";
  static constexpr const char* kSpriteLocked = "tournament_locked";
  static constexpr double kFadeSeconds = 0.25;

  // What the button shows, kept here so it can be read without drawing.
  bool locked = true;
  bool interactable = false;
  bool mark = false;
  std::string sprite = kSpriteLocked;
  std::string text;
  float targetOpacity = 1.0f;

  Ref<Button> ButtonRef;
  Ref<Image> Icon, MarkImage;
  Ref<Text> Label;
  Ref<CanvasGroup> Group;

  static UITournamentButton* Create(Node* parent);
  void Refresh();
  void Press();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Subscription eventWatch, waveWatch, taskWatch;
  double sinceRefresh = 0;
};

}  // namespace ev
