// A push button: onClick fires when the pointer goes down and comes back up on it while it is
// interactable.
#pragma once
#include "engine/ui/selectable.h"

namespace ev {

class Button : public Selectable {
 public:
  Event<> onClick;
  void Click() override { onClick.Raise(); }
  // Fields: "interactable", "normalColor", "pressedColor", "disabledColor".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override { ReadSelectableFields(fields); }
};

}  // namespace ev
