// The title scene: the title music (unless music is switched off), a tap prompt, and on the
// first tap the terms check; once the player may go on, the game scene for a returning
// player (a stored "resources" record) or the story for a new one.
#pragma once
#include <string>

#include "engine/node.h"

namespace ev {

class UITermsOfUse;

class IntroManager : public Component {
 public:
  std::string TitleMusic = "music_title";
  Ref<Node> TapPrompt;
  Ref<UITermsOfUse> Terms;

  // The scene that follows the title for this player.
  static const char* NextScene();

  bool Started() const { return started; }
  // The first tap.
  void Begin();

  void Start() override;
  void Update() override;

 private:
  Routine WaitThenLoad();
  bool started = false;
};

// Makes the tap prompt breathe (real time), so the title never looks frozen.
class UIPulse : public Component {
 public:
  float period = 1.6f;
  float minAlpha = 0.35f;
  void LateUpdate() override;
};

}  // namespace ev
