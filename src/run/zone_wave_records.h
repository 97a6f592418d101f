// The highest wave reached in each zone (the wave counter is shared by all zones; this keeps,
// per zone, the highest value it had while that zone was the current one). Saved as
// "zoneWaves"; the statistics screen shows it. A save from before the record starts it with
// the current zone at the current wave.
#pragma once
#include <vector>

#include "core/save_manager.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class ZoneWaveRecords : public Singleton<ZoneWaveRecords>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "zoneWaves";
  static constexpr const char* kSaveableId = "zoneWaveRecords";

  // Index = zone; 0 for a zone never played.
  const std::vector<int>& Highest() const { return highest; }
  int HighestIn(int zone) const;
  // Takes the current wave for the current zone (the listeners call it on every change).
  void Note();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Save() override;
  void RegisterSaveable() override;

 private:
  std::vector<int> highest;
  Subscription waveSub, zoneSub;
};

}  // namespace ev
