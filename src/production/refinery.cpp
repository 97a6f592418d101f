#include "production/refinery.h"

#include <cmath>

#include "economy/resource_manager.h"
#include "economy/stat_type.h"
#include "engine/prefab.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_COMPONENT(Refinery, "Refinery");

void Refinery::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  ReadProcessorFields(f, db);
  SuccessChance = JsonGet<float>(f, "SuccessChance", SuccessChance);
  ST_RefineryOutput = db.Ref<StatType>(f, "ST_RefineryOutput", "station " + TypeID);
}

void Refinery::Awake() {
  Processor::Awake();
  IsAvailable = !contentError;
}

bool Refinery::AdditionalRequirement() const { return HasResources(); }

bool Refinery::PayOutputs(const std::vector<ResourceData>& outputs, float successChance, float outputBonus,
                          std::vector<ResourceData>* paid) {
  // Drawn from [0, 1] with both ends included, so "r > chance fails" would let a chance of
  // 0 pay on a roll of exactly 0: a run pays when the roll is below the chance, or always
  // at a chance of 1 or more.
  const float r = Random::Value();
  if (!(successChance >= 1 || r < successChance)) return false;
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm) return false;
  if (!std::isfinite(outputBonus)) outputBonus = 0;
  for (const ResourceData& out : outputs) {
    const double amount = out.Amount + outputBonus;
    if (!(amount > 0)) continue;
    rm->AddResource(out.Type, amount, true, false, true);
    if (paid) paid->push_back({out.Type, amount});
  }
  return true;
}

void Refinery::_OnTimerCollected(const TimeData&) {
  PayOutputs(ResourceOutput, SuccessChance, StatValue(ST_RefineryOutput));
}

}  // namespace ev
