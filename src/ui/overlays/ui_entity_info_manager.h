// Keeps the overlays of entities (health bars, name labels) above the entities they belong
// to: it makes them from pooled templates, moves them to the entity's screen point every
// frame and drops the stale ones at a wave transition. Entities whose template asks for no
// overlay of its own get the default bar of their faction when they are registered.
// Prefab component "UIEntityInfoManager": offset, DefaultHeroBar, DefaultEnemyBar, DefaultChampionBar,
// DefaultBossBar (prefabs),
// DefaultHeroOffset, DefaultEnemyOffset, DefaultAnchor (child path the default bars follow when
// an entity has it, e.g. a node at the top of its picture).
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/overlays/ui_entity_attachable_ui_element.h"

namespace ev {

class Prefab;
class Entity;

class UIEntityInfoManager : public Singleton<UIEntityInfoManager> {
 public:
  float offset = 1.9f;
  const Prefab* DefaultHeroBar = nullptr;
  const Prefab* DefaultEnemyBar = nullptr;
  const Prefab* DefaultChampionBar = nullptr;  // champions and bosses: the larger bar with aura icons
  const Prefab* DefaultBossBar = nullptr;
  float DefaultHeroOffset = 0;
  float DefaultEnemyOffset = 0;
  std::string DefaultAnchor;

  UIEntityAttachableUIElement* CreateHealthUI(BaseEntiity* entity, const Prefab* templ, float extraOffset,
                                              Node* customAnchor = nullptr);
  void RemoveAttachable(UIEntityAttachableUIElement* overlay);
  const std::vector<Ref<UIEntityAttachableUIElement>>& Attachables() const { return attachables; }
  // Canvas units of the point above an anchor (y up).
  Vec2 CanvasPointFor(const Node& anchor, float extra) const;
  void OnWaveTransition();
  // Gives registered entities without an overlay request of their own the default bar.
  void AttachDefaults();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Place(UIEntityAttachableUIElement& overlay) const;
  std::vector<Ref<UIEntityAttachableUIElement>> attachables;
  std::vector<Subscription> subscriptions;
  bool defaultsPending = false;
};

}  // namespace ev
