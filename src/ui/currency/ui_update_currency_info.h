// A currency display bound to one resource: it shows the ledger's amount and follows every
// update of that resource while it is active.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "ui/currency/ui_currency_info.h"

namespace ev {

class ResourceType;

class UIUpdateCurrencyInfo : public Component {
 public:
  ResourceType* Type = nullptr;

  void SetDisplay(UICurrencyInfo* info) { currencyInfo.Reset(info); }
  UICurrencyInfo* CurrencyInfo() const { return currencyInfo.Get(); }
  void SetType(ResourceType* type);
  void UpdateInfo();

  // Fields: "Type" (resource name).
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void Subscribe();
  void Unsubscribe();
  Ref<UICurrencyInfo> currencyInfo;
  ResourceType* subscribed = nullptr;
  Subscription token;
};

}  // namespace ev
