/*
 * Adds a row of aura icons to the health bar, taking the images from BuffIcons and matching them
 * to the auras by position.
 */
#include "ui/overlays/ui_entity_info_champion_health.h"

#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityInfoChampionHealth, "UIEntityInfoChampionHealth");

void UIEntityInfoChampionHealth::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  ReadHealthFields(f);
  iconPaths = JsonGet<std::vector<std::string>>(f, "BuffIcons", {});
}

void UIEntityInfoChampionHealth::Awake() {
  UIEntityInfoHealth::Awake();
  if (!BuffIcons.empty()) return;
  for (auto& p : iconPaths)
    if (Node* n = GetNode().Find(p))
      if (auto* img = n->GetComponent<Image>()) BuffIcons.emplace_back(img);
}

void UIEntityInfoChampionHealth::SetBuffIcons(const std::vector<AuraObject*>& auras) {
  for (size_t i = 0; i < BuffIcons.size(); ++i) {
    Image* img = BuffIcons[i].Get();
    if (!img) continue;
    // With three images and two auras the third image is switched off; auras beyond the last image
    // get no icon.
    const bool shown = i < auras.size() && auras[i];
    if (shown) img->spriteId = auras[i]->AuraIcon;
    img->GetNode().SetActive(shown);
  }
  // An active bar is brought into view with its new icons.
  UpdateHealth(true);
}

}  // namespace ev
