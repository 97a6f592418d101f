// An on/off switch: a click flips isOn and raises onValueChanged. The optional checkmark
// node is shown while on.
#pragma once
#include <string>

#include "engine/node.h"
#include "engine/ui/selectable.h"

namespace ev {

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;

  bool IsOn() const { return isOn; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void SetCheckmark(Node* node);

  void Click() override { SetIsOn(!isOn); }
  // Fields: "isOn", "checkmark" (child path), and the Selectable fields.
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;

 private:
  void Refresh();
  bool isOn = false;
  std::string checkmarkPath;
  Ref<Node> checkmark;
};

}  // namespace ev
