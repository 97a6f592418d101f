// The hero bar: one icon per hero on the field. A hero that leaves hides its icon; when it
// comes back (or is rebuilt at a new tier) the same icon is shown again.
// Prefab component "UIEntityIconManager": IconTemplate (prefab; built in code without one).
#pragma once
#include "engine/node.h"
#include <optional>
#include <vector>

#include "engine/event.h"
#include "engine/singleton.h"
#include "ui/overlays/ui_entity_icon.h"

namespace ev {

class Prefab;

class UIEntityIconManager : public Singleton<UIEntityIconManager> {
 public:
  const Prefab* IconTemplate = nullptr;

  // Where the icons go (a row); the manager's own node without one.
  void SetAnchor(Node* anchor) { anchorNode.Reset(anchor); }
  UIEntityIcon* GetIconForHero(const std::string& heroID) const;
  // The centre of a shown hero's icon on the reference canvas.
  std::optional<Vec2> IconCentre(const std::string& heroID) const;
  UIEntityIcon* CreateEntityIcon(Entity* entity);
  void RemoveEntityIcon(Entity* entity);
  const std::vector<Ref<UIEntityIcon>>& Icons() const { return icons; }
  // The icon built when there is no template: portrait, a health bar and a special bar.
  static UIEntityIcon* BuildIcon(Scene& scene, Node* parent);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Ref<Node> anchorNode;
  std::vector<Ref<UIEntityIcon>> icons;
  std::vector<Subscription> subscriptions;
};

}  // namespace ev
