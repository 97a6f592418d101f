// A picture widget of the hero screens that shows a part of the hero model view: the model
// standing at the view position, or one of the effects over it (the padlock, the tier-up
// burst). While active it copies the part's sprite and animation pose every frame; an
// effect that is switched off in the view hides the picture. On a closed screen it copies
// nothing until the screen shows again.
// Prefab component "UIAssignHeroRenderTexture": Shows ("Model", "Padlock" or "TierUp").
#pragma once
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"

namespace ev {

class UIAssignHeroRenderTexture : public Component {
 public:
  enum class Parts { Model, Padlock, TierUp };
  Parts shows = Parts::Model;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Mirror();
  HiddenSubtree hidden;
};

}  // namespace ev
