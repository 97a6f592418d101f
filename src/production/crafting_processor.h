// A station that makes goods from ingots and ores. It opens with the zone reached, the
// crafting level and the crafting prestige level; its requirement lines are green when met
// and white when not. Paid-out amounts are counted in the REFINED statistic under its TypeID.
//
// Prefab component "CraftingProcessor": the station's fields plus SuccessChance,
// AvailableZone (zone number, 1 = the first), ST_RefineryOutput, SKT_Crafting (the track whose
// level and prestige open it; default: the research manager's crafting track).
#pragma once
#include "production/processor.h"

namespace ev {

class SkillType;

class CraftingProcessor : public Processor {
 public:
  float SuccessChance = 1;
  int32_t AvailableZone = 0;
  StatType* ST_RefineryOutput = nullptr;
  SkillType* SKT_Crafting = nullptr;
  bool ShowLock = true;  // the lock image is shown while not available

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void CheckAvailability();
  // A watched resource changed: re-check, then tell the views.
  void CheckAvailability(ResourceType* changed);

 protected:
  bool AdditionalRequirement() const override;
  void _OnTimerCollected(const TimeData& data) override;
  bool _QueueEntries(int count) override { return PayInputs(count); }
  bool _QueueEntry() override { return PayInputs(1); }

 private:
  std::vector<Subscription> resourceWatch;
  Subscription statisticWatch;
};

}  // namespace ev
