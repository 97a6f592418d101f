// The larger bar of champions and bosses, with one icon per aura they carry.
// Prefab component "UIEntityInfoChampionHealth": the health bar fields and BuffIcons (child
// paths of the icon images).
#pragma once
#include "engine/node.h"
#include <vector>

#include "combat/aura_object.h"
#include "engine/ui/image.h"
#include "ui/overlays/ui_entity_info_health.h"

namespace ev {

class UIEntityInfoChampionHealth : public UIEntityInfoHealth {
 public:
  std::vector<Ref<Image>> BuffIcons;

  void SetBuffIcons(const std::vector<AuraObject*>& auras);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;

 private:
  std::vector<std::string> iconPaths;
};

}  // namespace ev
