// A purchase that can be paid in one of several ways (gems or gold, ...). The first
// option the ledger can afford is the one shown and charged; with none affordable, the last.
#pragma once
#include <vector>

#include "economy/resource_data.h"

namespace ev {

class MultiResourceCost : public Asset {
 public:
  struct ResourcDataList {
    std::vector<ResourceData> Cost;
  };
  std::vector<ResourcDataList> Costs;

  // {"Costs": [{"Cost": [{"Type": "RT_...", "Amount": n}, ...]}, ...]}. An option naming a
  // missing resource is left out whole, so it can never be bought for less than authored.
  void Load(const json& fields, AssetDatabase& db) override;
  // Null (with a warning) for an asset without options.
  const ResourcDataList* GetRelevantCost() const;
};

}  // namespace ev
