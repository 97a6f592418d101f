// One hero on the hero bar: portrait, health, and the charge of the special skill, with a
// short sideways shake whenever the hero is hurt.
// Prefab component "UIEntityIcon": Icon, HealthBar, SuperBar (child paths).
#pragma once
#include "engine/event.h"
#include "engine/node.h"
#include <string>

#include "combat/entity.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget.h"

namespace ev {

class UIEntityIcon : public Component {
 public:
  static constexpr float kShakeAmplitude = 4.0f;
  static constexpr float kShakeSpeed = 8.0f;  // swings per second

  std::string HeroID;
  Vec2 iconDefaultPos{0, 0};

  void SetWidgets(Image* icon, Slider* health, Slider* super);
  Image* Icon() const { return icon.Get(); }
  Slider* HealthBar() const { return healthBar.Get(); }
  Slider* SuperBar() const { return superBar.Get(); }
  Entity* EntityPtr() const { return entity.Get(); }
  bool Shaking() const { return shaking; }

  void SetEntity(Entity* e);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void HealthChanged(float amount);
  void Unsubscribe();
  Routine Shake();
  Ref<Image> icon;
  Ref<Slider> healthBar, superBar;
  Ref<Entity> entity;
  Ref<Entity> subscribed;
  Subscription token;
  RoutineHandle shake;
  bool shaking = false;
  std::string iconPath = "Icon", healthPath = "Health", superPath = "Super";
};

}  // namespace ev
