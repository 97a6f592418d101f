// The picture widget of the hero screens that shows the hero model view: while active it
// shows the model standing at the view position, with its animation pose.
#pragma once
#include "engine/ui/image.h"
#include "engine/ui/widget.h"

namespace ev {

class UIAssignHeroRenderTexture : public Component {
 public:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Mirror();
};

}  // namespace ev
