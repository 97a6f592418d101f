/*
 * Holds the header's slots and passes a new resource to the display in the chosen slot.
 */
#include "ui/currency/ui_currency_header.h"

#include "engine/prefab.h"
#include "ui/currency/ui_update_currency_info.h"

namespace ev {

EV_REGISTER_COMPONENT(UICurrencyHeader, "UICurrencyHeader");

void UICurrencyHeader::Awake() { SetIns(this); }

void UICurrencyHeader::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UICurrencyHeader::SetSlot(int slot, ResourceType* type) {
  // The sign is tested before the cast, since -1 would turn into a huge index.
  if (slot < 0 || slot >= static_cast<int>(CurrencyInfos.size())) return;
  if (UIUpdateCurrencyInfo* info = CurrencyInfos[static_cast<size_t>(slot)].Get()) info->SetType(type);
}

}  // namespace ev
