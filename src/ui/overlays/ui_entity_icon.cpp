/*
 * Ties one icon to one hero: SetEntity sets the bar ranges, portrait and health subscription, and
 * Update copies health and skill charge into the bars each frame. Health events do not move the
 * bar; they refresh its upper limit and, on a loss, start the shake, which swings the portrait
 * around iconDefaultPos.
 */
#include "ui/overlays/ui_entity_icon.h"

#include <cmath>

#include "engine/prefab.h"
#include "engine/time.h"
#include "run/hero_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityIcon, "UIEntityIcon");

void UIEntityIcon::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  iconPath = JsonGet<std::string>(f, "Icon", iconPath);
  healthPath = JsonGet<std::string>(f, "HealthBar", healthPath);
  superPath = JsonGet<std::string>(f, "SuperBar", superPath);
}

void UIEntityIcon::Awake() {
  auto slider = [this](const std::string& p) -> Slider* {
    Node* n = GetNode().Find(p);
    auto* s = n ? n->GetComponent<Slider>() : nullptr;
    if (s)
      if (auto* img = n->GetComponent<Image>()) s->SetFill(img);
    return s;
  };
  if (!icon)
    if (Node* n = GetNode().Find(iconPath)) icon.Reset(n->GetComponent<Image>());
  if (!healthBar) healthBar.Reset(slider(healthPath));
  if (!superBar) superBar.Reset(slider(superPath));
}

void UIEntityIcon::SetWidgets(Image* i, Slider* h, Slider* s) {
  icon.Reset(i);
  healthBar.Reset(h);
  superBar.Reset(s);
}

void UIEntityIcon::Unsubscribe() {
  token.Reset();
  subscribed.Reset();
}

void UIEntityIcon::SetEntity(Entity* e) {
  entity.Reset(e);
  // A stopped shake never reaches its own last lines, so the flag and the position are reset by
  // hand.
  StopRoutine(shake);
  shaking = false;
  if (Image* i = icon.Get())
    if (auto* w = i->GetComponent<Widget>()) w->anchoredPosition = iconDefaultPos;
  if (!e) return;
  HeroID = e->ID;
  if (Slider* h = healthBar.Get()) {
    h->minValue = 0;
    h->maxValue = e->GetMaxHealth();
  }
  if (Slider* s = superBar.Get()) {
    s->minValue = 0;
    s->maxValue = e->SpecialSkillCooldown;
  }
  Unsubscribe();
  subscribed.Reset(e);
  token = Subscription(e->OnHealthUpdate, [this](float a) { HealthChanged(a); });
  if (Image* i = icon.Get())
    if (HeroManager* heroes = HeroManager::Ins()) i->spriteId = heroes->GetHeroIcon(e->ID);
}

void UIEntityIcon::HealthChanged(float amount) {
  Entity* e = entity.Get();
  if (!e) return;
  if (Slider* h = healthBar.Get()) h->maxValue = e->GetMaxHealth();
  if (amount < 0) {
    // A second hit restarts the swing from t = 0 in place of running two shakes on one portrait.
    StopRoutine(shake);
    if (IsActiveAndEnabled()) shake = StartRoutine(Shake());
  }
}

Routine UIEntityIcon::Shake() {
  shaking = true;
  float t = 0;
  while (t < 1) {
    t += static_cast<float>(Time::deltaTime) * kShakeSpeed;
    // One full sine swing: 4 units to the right at t = 0.25, 4 to the left at 0.75.
    if (Image* i = icon.Get())
      if (auto* w = i->GetComponent<Widget>())
        w->anchoredPosition = {iconDefaultPos.x + kShakeAmplitude * std::sin(t * 360.0f * kDeg2Rad), iconDefaultPos.y};
    co_await NextFrame();
  }
  // At 60 frames a second t grows by 8/60, so the eighth step ends near 1.07 with the portrait
  // about 1.6 units off its place.
  if (Image* i = icon.Get())
    if (auto* w = i->GetComponent<Widget>()) w->anchoredPosition = iconDefaultPos;
  shaking = false;
}

void UIEntityIcon::Update() {
  Entity* e = entity.Get();
  if (!e) return;
  if (Slider* h = healthBar.Get()) h->SetValueWithoutNotify(e->GetCurHealth());
  // A cooldown of 10 with 4 still to run puts the bar at 6.
  if (Slider* s = superBar.Get()) s->SetValueWithoutNotify(e->SpecialSkillCooldown - e->TempSpecialSkillCooldown);
}

void UIEntityIcon::OnDisable() {
  shaking = false;
  if (Image* i = icon.Get())
    if (auto* w = i->GetComponent<Widget>()) w->anchoredPosition = iconDefaultPos;
}

void UIEntityIcon::OnDestroy() { Unsubscribe(); }

}  // namespace ev
