#include "ui/overlays/attach_entity_ui_element.h"

#include <cmath>

#include "combat/aura_controller.h"
#include "engine/prefab.h"
#include "ui/overlays/ui_entity_info_champion_health.h"
#include "ui/overlays/ui_entity_info_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(AttachEntityUIElement, "AttachEntityUIElement");

void AttachEntityUIElement::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Offset = JsonGet<float>(f, "Offset", Offset);
  Template = db.Ref<Prefab>(f, "Template", "AttachEntityUIElement");
  customAnchorPath = JsonGet<std::string>(f, "CustomAnchor", customAnchorPath);
}

BaseEntiity* AttachEntityUIElement::Owner() const { return GetNode().GetComponentInParent<BaseEntiity>(); }

void AttachEntityUIElement::Start() {
  started = true;
  if (!attachableUIElement) RequestOverlay();
}

void AttachEntityUIElement::RequestOverlay() {
  UIEntityInfoManager* manager = UIEntityInfoManager::Ins();
  BaseEntiity* owner = Owner();
  if (!manager || !owner || !Template) return;
  Node* anchor = customAnchorPath.empty() ? nullptr : owner->GetNode().Find(customAnchorPath);
  // A taller (scaled) carrier gets its bar higher up, in proportion; an anchor below the
  // entity's node is scaled with it already.
  const float height = std::fabs(owner->GetNode().LossyScale().y);
  const float extra = anchor || height <= 0 ? Offset : (manager->offset + Offset) * height - manager->offset;
  UIEntityAttachableUIElement* overlay = manager->CreateHealthUI(owner, Template, extra, anchor);
  if (!overlay) return;
  attachableUIElement.Reset(overlay);
  // A carrier of auras shows them on its bar.
  if (auto* bar = dynamic_cast<UIEntityInfoChampionHealth*>(overlay))
    if (auto* auras = owner->GetComponent<AuraController>()) {
      std::vector<AuraObject*> list;
      for (auto& meta : auras->Auras)
        if (meta.Aura) list.push_back(meta.Aura);
      bar->SetBuffIcons(list);
    }
  OnUICreated.Raise(overlay);
}

void AttachEntityUIElement::SetAttachable(const Prefab* templ, float offset) {
  if (UIEntityAttachableUIElement* current = attachableUIElement.Get())
    if (UIEntityInfoManager* manager = UIEntityInfoManager::Ins()) manager->RemoveAttachable(current);
  attachableUIElement.Reset();
  Template = templ;
  Offset = offset;
  // Already running: the new overlay is made now rather than at a start that has passed.
  if (started) RequestOverlay();
}

void AttachEntityUIElement::OnDestroy() {
  if (UIEntityAttachableUIElement* current = attachableUIElement.Get())
    if (UIEntityInfoManager* manager = UIEntityInfoManager::Ins()) manager->RemoveAttachable(current);
}

}  // namespace ev
