/*
 * Turns a resource and an amount into an icon, a text and a colour. Deserialize supplies options
 * and child paths, Awake resolves those paths unless SetWidgets already gave the widgets, and
 * SetInfo then writes to whichever widgets exist. A colour is set only when
 * CheckForAvailableResources is on.
 */
#include "ui/currency/ui_currency_info.h"

#include "core/helper.h"
#include "economy/resource_data.h"
#include "economy/resource_manager.h"
#include "engine/prefab.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {

EV_REGISTER_COMPONENT(UICurrencyInfo, "UICurrencyInfo");

void UICurrencyInfo::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  // Each field passes its present value as the fallback, so a key left out of the prefab keeps the
  // default.
  Prefix = JsonGet<std::string>(f, "Prefix", Prefix);
  CheckForAvailableResources = JsonGet<bool>(f, "CheckForAvailableResources", CheckForAvailableResources);
  DisplayResourceName = JsonGet<bool>(f, "DisplayResourceName", DisplayResourceName);
  DisplayFullAmount = JsonGet<bool>(f, "DisplayFullAmount", DisplayFullAmount);
  iconPath = JsonGet<std::string>(f, "ImageIcon", iconPath);
  amountPath = JsonGet<std::string>(f, "TextAmount", amountPath);
}

void UICurrencyInfo::Awake() {
  if (!imageIcon)
    if (Node* n = GetNode().Find(iconPath)) imageIcon.Reset(n->GetComponent<Image>());
  if (!textAmount) {
    Node* n = GetNode().Find(amountPath);
    // Without a child at amountPath the text component on this very node is used.
    textAmount.Reset(n ? n->GetComponent<Text>() : GetComponent<Text>());
  }
}

void UICurrencyInfo::SetWidgets(Image* icon, Text* amount) {
  imageIcon.Reset(icon);
  textAmount.Reset(amount);
}

void UICurrencyInfo::SetInfo(const ResourceData& data, bool colorIfOut) { SetInfo(data.Type, data.Amount, colorIfOut); }

std::string UICurrencyInfo::FormatAmount(const ResourceType& type, double amount) const {
  // Rounds before formatting; SetInfo rounds the same way before asking the ledger, so the colour
  // is judged on the number shown.
  const double n = Helper::RoundHalfEven(amount);
  const std::string number =
      DisplayFullAmount ? Helper::AmountString(n) : Helper::NumberString(n, true, true);
  return DisplayResourceName ? type.Name + " " + Prefix + number : Prefix + number;
}

void UICurrencyInfo::SetInfo(ResourceType* type, double amount, bool) {
  if (!type) return;
  // Remembered before the widgets are looked at, so ShownType and ShownAmount hold even for a
  // display without icon or text.
  shownType = type;
  shownAmount = amount;
  if (Image* icon = imageIcon.Get()) icon->spriteId = type->Icon;
  Text* text = textAmount.Get();
  if (!text) return;
  text->text = FormatAmount(*type, amount);
  if (CheckForAvailableResources) {
    const double n = Helper::RoundHalfEven(amount);
    const ResourceManager* ledger = ResourceManager::Ins();
    // Without a ledger the amount counts as unaffordable and shows red.
    const bool affordable = ledger && ledger->HasResource(type, n, true);
    text->color = affordable ? kAffordable : kUnaffordable;
  }
}

}  // namespace ev
