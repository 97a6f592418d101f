/*
 * Writes one resource's amount into a text through a format string, again on each update while
 * enabled. Changing the resource while active renews the subscription.
 */
#include "ui/common/ui_resource_display.h"

#include <cmath>
#include <cstdio>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/prefab.h"
#include "engine/ui/text.h"

namespace ev {

EV_REGISTER_COMPONENT(UIResourceDisplay, "UIResourceDisplay");

namespace {
std::string Amount(double v) {
  // Below 9e15 a double still holds whole numbers exactly. Fractions, larger values and non-finite
  // ones take the short form: 2.5 stays "2.5", 1234567.5 becomes "1.23457e+06".
  if (std::isfinite(v) && std::fabs(v) < 9e15 && v == std::floor(v)) return Helper::AmountString(v);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
void ReplaceAll(std::string& s, const std::string& key, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains the key cannot cause an
  // endless loop.
  for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size())) s.replace(at, key.size(), value);
}
}  // namespace

void UIResourceDisplay::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Type = db.Ref<ResourceType>(f, "ResourceType", "UIResourceDisplay");
  Format = JsonGet<std::string>(f, "Format", Format);
  NumberOffset = JsonGet<double>(f, "NumberOffset", NumberOffset);
}

std::string UIResourceDisplay::DisplayText() const {
  if (!Type) return "";
  const ResourceManager* rm = ResourceManager::Ins();
  std::string text = Format;
  ReplaceAll(text, "{0}", Type->name + " (" + (Type->kind.empty() ? "ResourceType" : Type->kind) + ")");
  // Without a manager the amount counts as 0, so an offset of 1 shows 1.
  ReplaceAll(text, "{1}", Amount((rm ? rm->GetAmount(Type) : 0) + NumberOffset));
  return text;
}

void UIResourceDisplay::Refresh() {
  Text* t = TextResource.Get();
  // An assigned text wins over the one on the same node.
  if (!t) t = GetComponent<Text>();
  if (t) t->text = DisplayText();
}

void UIResourceDisplay::SetType(ResourceType* type) {
  const bool listening = IsActiveAndEnabled();
  if (listening) OnDisable();
  Type = type;
  if (listening) OnEnable();
}

void UIResourceDisplay::Start() { Refresh(); }

void UIResourceDisplay::OnEnable() {
  if (Type) {
    subscribed = Type;
    token = Subscription(Type->OnResourceUpdated, [this](ResourceType*) { Refresh(); });
  }
  Refresh();
}

void UIResourceDisplay::OnDisable() {
  if (subscribed) token.Reset();
  subscribed = nullptr;
}

}  // namespace ev
