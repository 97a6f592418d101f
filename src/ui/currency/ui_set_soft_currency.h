// Keeps a bound currency display on the current zone's soft currency.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "ui/currency/ui_update_currency_info.h"

namespace ev {


class UISetSoftCurrency : public Component {
 public:
  void SetDisplay(UIUpdateCurrencyInfo* info) { currencyInfoPtr.Reset(info); }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();
  Ref<UIUpdateCurrencyInfo> currencyInfoPtr;
  Subscription areaChanged;
};

}  // namespace ev
