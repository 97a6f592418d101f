// A row of currency displays filled from a list of amounts: the first fill (or a forced
// one) shows exactly as many displays as there are amounts; later fills only update them.
#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "ui/currency/ui_currency_info.h"

namespace ev {

struct ResourceData;

class UICurrencyGroup : public Component {
 public:
  std::vector<Ref<UICurrencyInfo>> CurrencyInfos;

  void AddDisplay(UICurrencyInfo* info) { CurrencyInfos.emplace_back(info); }
  void SetCurrency(const ResourceData& data);
  void SetCurrency(const std::vector<ResourceData>& list, bool forceResetup = false);
  bool IsSetUp() const { return setupCurrency; }

  // Without displays given in code, the UICurrencyInfo children in order.
  void Awake() override;

 private:
  bool setupCurrency = false;
};

}  // namespace ev
