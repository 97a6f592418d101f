// The tester tools' frame timing: one small line at the top of the screen with the time of
// logic, layout and drawing per frame, averaged over the last frames and written a few times
// a second so it can be read.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/frame_timing.h"
#include "engine/node.h"

namespace ev {

class Text;

class UIFrameTimingOverlay : public Component {
 public:
  static constexpr double kRefreshSeconds = 0.25;

  static UIFrameTimingOverlay* Create(Node* parent);
  static std::string Line(const FrameTiming::Sample& sample);

  const std::string& Shown() const;
  void OnEnable() override {
    nextRefresh = 0;
    FrameTiming::Watch();
  }
  void OnDisable() override { FrameTiming::Unwatch(); }
  void Update() override;

 private:
  Ref<Text> label;
  double nextRefresh = 0;
};

}  // namespace ev
