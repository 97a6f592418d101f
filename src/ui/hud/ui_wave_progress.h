// The wave progress bar: 0 to the spawner's end height, following the furthest height the
// camera has reached in this wave.
#pragma once
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

namespace ev {

class UIWaveProgress : public Component {
 public:
  void SetSlider(Slider* s) { slider.Reset(s); }
  Slider* Bar() const { return slider.Get(); }

  void Start() override;
  void Update() override;

 private:
  Ref<Slider> slider;
};

}  // namespace ev
