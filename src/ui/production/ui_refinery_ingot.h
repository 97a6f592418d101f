// The ingot that flies from a station's time bar to its output when a run is paid: it pops
// up where the run ended, waits a moment, glides to the output along a smooth-step curve and
// disappears a second after it arrived. Interface time: game speed plays no part.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class UIRefineryIngot : public Component {
 public:
  float DelayBeforeTweening = 0.35f;
  float TweenSpeed = 4;
  float DelayBetweenTweens = 1;
  Vec2 From{0, 0}, To{0, 0};  // canvas positions under the same parent

  // "IngotIdle", "IngotFinished", "IngotCollected" (the flight), "IngotArrived".
  const std::string& State() const { return state; }
  void Play(const std::string& sprite);
  void ResetIngot();

  void Awake() override;
  void OnDisable() override;

 private:
  Routine Fly();
  std::string state = "IngotIdle";
  RoutineHandle flight;
};

}  // namespace ev
