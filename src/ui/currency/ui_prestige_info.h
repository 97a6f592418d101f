// One line of icon and text that can fade away: the unlock lines of the prestige menu and
// the lines of the gain scrollers.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {


class UIPrestigeInfo : public Component {
 public:
  void SetWidgets(Image* icon, Text* text);
  Image* Icon() const { return icon.Get(); }
  Text* Label() const { return text.Get(); }

  // Shows the icon (hidden without a sprite) and the text.
  void SetInfo(const std::string& sprite, const std::string& info);
  // Waits delay seconds of game time, then fades icon and text by 2 per second and hides the line.
  void FadeOut(float delay);
  void StopFade();
  void SetAlpha(float alpha);
  float Alpha() const { return alpha; }

  // A line made in code: icon and text side by side, right- or left-aligned.
  static UIPrestigeInfo* Create(Scene& scene, Node* parent, const std::string& name, bool rightAligned);

  void Awake() override;

 private:
  Routine Fade(float delay);
  Ref<Image> icon;
  Ref<Text> text;
  RoutineHandle fade;
  float alpha = 1;
};

}  // namespace ev
