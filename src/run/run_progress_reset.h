// The run's side of a Strength prestige: back to the first zone and to wave 1.
#pragma once
#include "research/progress_reset.h"

namespace ev {

class RunProgressReset : public IProgressReset {
 public:
  void LoadArea(int index) override;
  void SetWave(int wave, int round) override;
};

}  // namespace ev
