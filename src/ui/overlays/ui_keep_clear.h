// Marks a part of the game screen over the field (the currency header, the wave label, the
// task bar, the buttons at the sides) that the fight's texts keep clear of: name plates and
// damage numbers step off it (OverlayTextLayout). Its rectangle is its widget's.
//
// Prefab component "UIKeepClear" (no fields).
#pragma once
#include <vector>

#include "engine/component.h"

namespace ev {

class UIKeepClear : public Component {
 public:
  // The enabled markers, in the order they were enabled.
  static const std::vector<UIKeepClear*>& Enabled();
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ev
