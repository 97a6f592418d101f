// The buff icons of the game screen: one per active buff shown on the HUD, with its time
// left ("01h 00m" from an hour on, "59m 59s" below), refreshed at every count-down step and
// rebuilt whenever a buff starts, merges or ends.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {

class TempBuffData;

class UITempBuffIcon : public Component {
 public:
  Ref<Image> Icon;
  Ref<Text> TextTime;
  const TempBuffData* Buff = nullptr;
  static std::string TimerText(float timeLeft);
  void SetTime(float timeLeft);
};

class UITempBuffIcons : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Rebuild();
  void RefreshTimers();
  const std::vector<UITempBuffIcon*>& Icons() const { return icons; }

 private:
  UITempBuffIcon* Make(size_t index);
  std::vector<UITempBuffIcon*> icons;
  Subscription updated, ticked;
};

}  // namespace ev
