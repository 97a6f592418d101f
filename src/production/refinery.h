// A station that turns ore into ingots. Its runs pay out with their success chance, each
// output entry raised by the refinery-output stat. Unlike the crafting stations it has no
// requirements; a batch of runs charges the input once per run.
//
// Prefab component "Refinery": the station's fields plus SuccessChance, ST_RefineryOutput.
#pragma once
#include "production/processor.h"

namespace ev {

class Refinery : public Processor {
 public:
  float SuccessChance = 1;
  StatType* ST_RefineryOutput = nullptr;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;

  // Rolls the success chance (0 never pays, 1 always does) and pays every output entry
  // plus the output bonus. Returns whether it paid.
  static bool PayOutputs(const std::vector<ResourceData>& outputs, float successChance, float outputBonus,
                         std::vector<ResourceData>* paid = nullptr);

 protected:
  bool AdditionalRequirement() const override;
  void _OnTimerCollected(const TimeData& data) override;
  bool _QueueEntries(int count) override { return PayInputs(count); }
  bool _QueueEntry() override { return PayInputs(1); }
  bool BatchAllowed() const override { return !contentError; }
};

}  // namespace ev
