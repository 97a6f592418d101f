/*
 * Binds a UICurrencyInfo to one resource. Subscribe listens to the resource's update event, and
 * each event runs UpdateInfo, which reads the amount from the ledger and draws it. The subscribed
 * field records which resource the token belongs to.
 */
#include "ui/currency/ui_update_currency_info.h"

#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/prefab.h"
#include "ui/currency/ui_currency_info.h"

namespace ev {

EV_REGISTER_COMPONENT(UIUpdateCurrencyInfo, "UIUpdateCurrencyInfo");

void UIUpdateCurrencyInfo::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Type = db.Ref<ResourceType>(f, "Type", "UIUpdateCurrencyInfo");
}

void UIUpdateCurrencyInfo::Subscribe() {
  // Already listening to this resource: nothing to do, so repeated calls never stack
  // subscriptions.
  if (!Type || subscribed == Type) return;
  Unsubscribe();
  subscribed = Type;
  token = Subscription(Type->OnResourceUpdated, [this](ResourceType*) { UpdateInfo(); });
}

void UIUpdateCurrencyInfo::Unsubscribe() {
  if (subscribed) token.Reset();
  subscribed = nullptr;
}

void UIUpdateCurrencyInfo::OnEnable() {
  if (!currencyInfo) currencyInfo.Reset(GetComponent<UICurrencyInfo>());
  if (!Type) return;
  Subscribe();
  UpdateInfo();
}

// Draws once more, for a ledger or display that was not yet there in OnEnable.
void UIUpdateCurrencyInfo::Start() { UpdateInfo(); }

void UIUpdateCurrencyInfo::OnDisable() { Unsubscribe(); }

void UIUpdateCurrencyInfo::SetType(ResourceType* type) {
  Unsubscribe();
  Type = type;
  // A disabled display only stores the type; OnEnable subscribes later.
  if (IsActiveAndEnabled()) Subscribe();
  UpdateInfo();
}

void UIUpdateCurrencyInfo::UpdateInfo() {
  UICurrencyInfo* info = currencyInfo.Get();
  ResourceManager* ledger = ResourceManager::Ins();
  // With a null type the display keeps its last contents.
  if (!Type || !info || !ledger) return;
  info->SetInfo(Type, ledger->GetAmount(Type), true);
}

}  // namespace ev
