// A health bar above an entity: the bar shows the health fraction, a white bar trails behind
// it after a short wait, and the whole bar fades out a while after the last change. A new
// bar stays invisible until the entity's health first changes.
// Prefab component "UIEntityInfoHealth": HealthBar, WhiteBar, TextHealth (child paths),
// WhiteFadeOutSpeed, WhiteFadeOutDelay, HealthBarFadeOutSpeed, HealthBarFadeOutDelay,
// ShouldFadeOut.
#pragma once
#include "engine/node.h"
#include <string>

#include "engine/event.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui/overlays/ui_entity_attachable_ui_element.h"

namespace ev {

class UIEntityInfoHealth : public UIEntityAttachableUIElement {
 public:
  float WhiteFadeOutSpeed = 4;
  float WhiteFadeOutDelay = 0.5f;
  float HealthBarFadeOutSpeed = 4;
  float HealthBarFadeOutDelay = 2;
  bool ShouldFadeOut = true;

  void SetWidgets(Slider* health, Slider* white, Text* text, CanvasGroup* group);
  Slider* HealthBar() const { return healthBar.Get(); }
  Slider* WhiteBar() const { return whiteBar.Get(); }
  Text* TextHealth() const { return textHealth.Get(); }
  float Opacity() const;

  void SetEntity(BaseEntiity* e, float offset, Node* customAnchor) override;
  void UpdateHealth(bool animate = true);
  void UpdateHealth(float amount) { UpdateHealth(true); }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void ReadHealthFields(const nlohmann::json& fields);
  void FindWidgets();

 private:
  void Subscribe();
  void Unsubscribe();
  void SetOpacity(float a);
  Routine WhiteBarRoutine();
  Routine FadeRoutine();

  Ref<Slider> healthBar, whiteBar;
  Ref<Text> textHealth;
  Ref<CanvasGroup> group;
  std::string healthPath = "Health", whitePath = "White", textPath = "Text";
  Ref<BaseEntiity> subscribed;
  Subscription healthToken, deathToken;
};

}  // namespace ev
