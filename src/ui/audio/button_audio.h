// Press sound of a button or toggle: on every touch-down, its press clip while it is
// interactable, else its fail clip; missing custom clips fall back to the game's defaults.
// Prefab component "ButtonAudio": CustomSFX_Pressed, CustomSFX_Failed.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Selectable;

class ButtonAudio : public Component {
 public:
  std::string CustomSFX_Pressed;
  std::string CustomSFX_Failed;

  // The clip a touch-down plays now.
  std::string ClipForPress() const;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Selectable* Control() const;
  Ref<Selectable> control;
  Subscription token;
};

}  // namespace ev
