// Keeps its node under the pointer (in world units), so a tap attack placed on it strikes
// wherever the field is touched.
#pragma once
#include "engine/component.h"

namespace ev {

class TapPointFollower : public Component {
 public:
  void Update() override;
};

}  // namespace ev
