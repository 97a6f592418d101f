/*
 * Loads the alternative payments of a purchase and picks one against the ledger. GetRelevantCost
 * only chooses; charging is left to the caller.
 */
#include "economy/multi_resource_cost.h"

#include "economy/resource_manager.h"
#include "engine/log.h"

namespace ev {

EV_REGISTER_ASSET(MultiResourceCost, "MultiResourceCost");

void MultiResourceCost::Load(const json& f, AssetDatabase& db) {
  Costs.clear();
  auto it = f.find("Costs");
  if (it == f.end() || !it->is_array()) return;
  for (auto& option : *it) {
    if (!option.is_object()) continue;
    const size_t authored = option.contains("Cost") && option["Cost"].is_array() ? option["Cost"].size() : 0;
    ResourcDataList list{ResourceData::ListFromJson(option, "Cost", db, name)};
    // ListFromJson drops entries it cannot resolve, so a shorter list reveals them: 3 authored and
    // 2 resolved rejects the option.
    if (list.Cost.size() != authored) {
      Log::Warning("Skipping a payment option of " + name + ": it names a missing resource");
      continue;
    }
    Costs.push_back(std::move(list));
  }
}

const MultiResourceCost::ResourcDataList* MultiResourceCost::GetRelevantCost() const {
  if (Costs.empty()) {
    Log::Warning("Payment " + name + " has no options");
    return nullptr;
  }
  if (const ResourceManager* rm = ResourceManager::Ins())
    for (const ResourcDataList& option : Costs)
      if (rm->HasResources(option.Cost, true)) return &option;
  // Also the answer without a ledger. The caller must still check that it can be paid, and the
  // pointer lasts only until Costs changes.
  return &Costs.back();
}

}  // namespace ev
