// What a Strength prestige asks of the run: back to the first zone and to wave 1. The
// fight loop (zones and wave counters) implements this and registers it with
// ProgressReset::Set when it is created, clearing it again when it goes away:
//
//   class RunProgressReset : public IProgressReset {
//     void LoadArea(int index) override { AreaManager::Ins()->LoadArea(index); }
//     void SetWave(int wave, int round) override { WaveManager::Ins()->SetWave(wave, round); }
//   };
//
// The prestige calls LoadArea(0) and then SetWave(1, -1) (round -1: left as it is).
#pragma once

namespace ev {

class IProgressReset {
 public:
  virtual ~IProgressReset() = default;
  virtual void LoadArea(int index) = 0;
  virtual void SetWave(int wave, int round) = 0;
};

struct ProgressReset {
  static IProgressReset* Current();
  static void Set(IProgressReset* target);
};

}  // namespace ev
