/*
 * Reads the current zone's soft currency at start and on each area change while enabled, and hands
 * it to the display through SetType, which rebinds and redraws it.
 */
#include "ui/currency/ui_set_soft_currency.h"

#include "engine/prefab.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "ui/currency/ui_update_currency_info.h"

namespace ev {

EV_REGISTER_COMPONENT(UISetSoftCurrency, "UISetSoftCurrency");

void UISetSoftCurrency::Start() { Apply(); }

void UISetSoftCurrency::OnEnable() {
  if (!currencyInfoPtr) currencyInfoPtr.Reset(GetComponent<UIUpdateCurrencyInfo>());
  areaChanged = Subscription(AreaManager::OnAreaChanged(), [this] { Apply(); });
}

void UISetSoftCurrency::OnDisable() { areaChanged.Reset(); }

void UISetSoftCurrency::Apply() {
  UIUpdateCurrencyInfo* info = currencyInfoPtr.Get();
  AreaManager* areas = AreaManager::Ins();
  if (!info || !areas) return;
  // A zone without a soft currency leaves the display on the one it had.
  if (HeroesAreaInfo* zone = areas->GetCurrentInfo(); zone && zone->SoftCurrency) info->SetType(zone->SoftCurrency);
}

}  // namespace ev
