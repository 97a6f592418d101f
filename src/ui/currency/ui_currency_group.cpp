/*
 * Pairs the amounts of a list with the displays by index. The setupCurrency flag chooses between a
 * full setup, which also switches display nodes on and off, and a plain update that leaves their
 * visibility alone. Amounts beyond the last display are logged and skipped.
 */
#include "ui/currency/ui_currency_group.h"

#include "economy/resource_data.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "ui/currency/ui_currency_info.h"

namespace ev {

EV_REGISTER_COMPONENT(UICurrencyGroup, "UICurrencyGroup");

void UICurrencyGroup::Awake() {
  // Displays added before waking win; the children are not searched then.
  if (!CurrencyInfos.empty()) return;
  for (Node* child : GetNode().Children())
    if (auto* info = child->GetComponent<UICurrencyInfo>()) CurrencyInfos.emplace_back(info);
}

// After an earlier fill this touches the first display only; the others keep their contents.
void UICurrencyGroup::SetCurrency(const ResourceData& data) { SetCurrency(std::vector<ResourceData>{data}, false); }

void UICurrencyGroup::SetCurrency(const std::vector<ResourceData>& list, bool forceResetup) {
  if (setupCurrency && !forceResetup) {
    for (size_t i = 0; i < list.size(); ++i) {
      UICurrencyInfo* info = i < CurrencyInfos.size() ? CurrencyInfos[i].Get() : nullptr;
      if (!info) {
        Log::Warning("object needs more currency icons");
        continue;
      }
      info->SetInfo(list[i], true);
    }
    return;
  }
  // Hides all first, so with three displays and two amounts the third ends up hidden.
  for (auto& r : CurrencyInfos)
    if (UICurrencyInfo* info = r.Get()) info->GetNode().SetActive(false);
  for (size_t i = 0; i < list.size(); ++i) {
    UICurrencyInfo* info = i < CurrencyInfos.size() ? CurrencyInfos[i].Get() : nullptr;
    if (!info) {
      Log::Warning("object needs more currency icons");
      continue;
    }
    info->GetNode().SetActive(true);
    info->SetInfo(list[i], true);
  }
  setupCurrency = true;
}

}  // namespace ev
