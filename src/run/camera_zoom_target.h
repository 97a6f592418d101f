// Marks an object the fight camera keeps in view; listed while it is active.
#pragma once
#include <vector>

#include "engine/component.h"

namespace ev {

class CameraZoomTarget : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  // Heroes pull the camera's height; other targets only widen the zoom.
  bool IsHero() const;
};

}  // namespace ev
