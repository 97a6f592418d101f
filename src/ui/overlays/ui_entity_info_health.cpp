/*
 * Follows one entity's health and death events and shows them on a bar that lights up, trails and
 * fades. SetEntity or OnEnable subscribes and hides the bar; each health change then sets the bar
 * at once, makes it opaque and restarts two coroutines, one for the white trail and one for the
 * fade. Death hands the bar back to the manager, or frees it directly if there is none. OnDisable
 * drops the subscriptions, so a bar that is switched on again has to subscribe anew.
 */
#include "ui/overlays/ui_entity_info_health.h"

#include "core/helper.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "ui/overlays/ui_entity_info_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityInfoHealth, "UIEntityInfoHealth");

namespace {
// Eases in and out: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp makes a t beyond 1 land
// exactly on 1.
float SmoothStep01(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}
}  // namespace

void UIEntityInfoHealth::ReadHealthFields(const nlohmann::json& f) {
  WhiteFadeOutSpeed = JsonGet<float>(f, "WhiteFadeOutSpeed", WhiteFadeOutSpeed);
  WhiteFadeOutDelay = JsonGet<float>(f, "WhiteFadeOutDelay", WhiteFadeOutDelay);
  HealthBarFadeOutSpeed = JsonGet<float>(f, "HealthBarFadeOutSpeed", HealthBarFadeOutSpeed);
  HealthBarFadeOutDelay = JsonGet<float>(f, "HealthBarFadeOutDelay", HealthBarFadeOutDelay);
  ShouldFadeOut = JsonGet<bool>(f, "ShouldFadeOut", ShouldFadeOut);
  healthPath = JsonGet<std::string>(f, "HealthBar", healthPath);
  whitePath = JsonGet<std::string>(f, "WhiteBar", whitePath);
  textPath = JsonGet<std::string>(f, "TextHealth", textPath);
}

void UIEntityInfoHealth::Deserialize(const nlohmann::json& f, AssetDatabase&) { ReadHealthFields(f); }

void UIEntityInfoHealth::FindWidgets() {
  auto slider = [this](const std::string& path) -> Slider* {
    Node* n = path.empty() ? nullptr : GetNode().Find(path);
    auto* s = n ? n->GetComponent<Slider>() : nullptr;
    // The bar's picture is the fill of its slider.
    if (s)
      if (auto* img = n->GetComponent<Image>()) s->SetFill(img);
    return s;
  };
  if (!healthBar) healthBar.Reset(slider(healthPath));
  if (!whiteBar) whiteBar.Reset(slider(whitePath));
  if (!textHealth && !textPath.empty())
    if (Node* n = GetNode().Find(textPath)) textHealth.Reset(n->GetComponent<Text>());
  if (!group) {
    auto* g = GetComponent<CanvasGroup>();
    if (!g) {
      g = GetNode().AddComponent<CanvasGroup>();
      g->blocksRaycasts = false;
      g->interactable = false;
    }
    group.Reset(g);
  }
}

void UIEntityInfoHealth::Awake() { FindWidgets(); }

void UIEntityInfoHealth::SetWidgets(Slider* health, Slider* white, Text* text, CanvasGroup* g) {
  healthBar.Reset(health);
  whiteBar.Reset(white);
  textHealth.Reset(text);
  if (g) group.Reset(g);
}

float UIEntityInfoHealth::Opacity() const {
  CanvasGroup* g = group.Get();
  return g ? g->alpha : 1.0f;
}

void UIEntityInfoHealth::SetOpacity(float a) {
  if (CanvasGroup* g = group.Get()) g->alpha = a;
}

void UIEntityInfoHealth::Subscribe() {
  BaseEntiity* e = entity.Get();
  // Calling this twice for the same entity changes nothing, so SetEntity and OnEnable can both
  // call it.
  if (!e || subscribed == e) return;
  Unsubscribe();
  subscribed.Reset(e);
  healthToken = Subscription(e->OnHealthUpdate, [this](float amount) { UpdateHealth(amount); });
  deathToken = Subscription(e->OnDeath, [this] {
    Unsubscribe();
    if (UIEntityInfoManager* m = UIEntityInfoManager::Ins()) m->RemoveAttachable(this);
    else Disable();
  });
}

void UIEntityInfoHealth::Unsubscribe() {
  healthToken.Reset();
  deathToken.Reset();
  subscribed.Reset();
}

void UIEntityInfoHealth::SetEntity(BaseEntiity* e, float offset, Node* customAnchor) {
  UIEntityAttachableUIElement::SetEntity(e, offset, customAnchor);
  FindWidgets();
  Subscribe();
  UpdateHealth(false);
  // UpdateHealth makes the bar opaque and starts its coroutines, so stopping and hiding must come
  // after it.
  StopAllRoutines();
  SetOpacity(0);
}

void UIEntityInfoHealth::OnEnable() {
  if (!entity) return;
  Subscribe();
  UpdateHealth(false);
  StopAllRoutines();
  SetOpacity(0);
}

void UIEntityInfoHealth::OnDisable() {
  PoolableObject::OnDisable();
  StopAllRoutines();
  Unsubscribe();
}

void UIEntityInfoHealth::UpdateHealth(bool) {
  if (!IsActiveAndEnabled()) return;
  BaseEntiity* e = entity.Get();
  if (!e) return;
  const float maxHealth = e->GetMaxHealth();
  const float current = e->GetCurHealth();
  // The slider holds a fraction: 30 of 120 gives 0.25, and a maximum of 0 gives an empty bar in
  // place of a division by zero.
  if (Slider* h = healthBar.Get()) h->SetValueWithoutNotify(maxHealth > 0 ? current / maxHealth : 0.0f);
  if (Text* t = textHealth.Get())
    t->text = Helper::NumberString(current, false, true) + "/" + Helper::NumberString(maxHealth, false, true);
  SetOpacity(1);
  // Without this, coroutines from the previous hit would go on writing the same trail and opacity.
  StopAllRoutines();
  StartRoutine(WhiteBarRoutine());
  if (ShouldFadeOut) StartRoutine(FadeRoutine());
}

Routine UIEntityInfoHealth::WhiteBarRoutine() {
  Slider* w = whiteBar.Get();
  if (!w) co_return;
  const float start = w->Value();
  co_await WaitForSeconds(WhiteFadeOutDelay);
  float t = 0;
  while (t < 1) {
    t += static_cast<float>(Time::deltaTime) * WhiteFadeOutSpeed;
    Slider* h = healthBar.Get();
    // On the way from 0.8 to a health of 0.5, the white bar passes 0.65 at t = 0.5.
    if ((w = whiteBar.Get()) && h) w->SetValueWithoutNotify(start + (h->Value() - start) * SmoothStep01(t));
    co_await NextFrame();
  }
}

Routine UIEntityInfoHealth::FadeRoutine() {
  co_await WaitForSeconds(HealthBarFadeOutDelay);
  float t = 0;
  while (t < 1) {
    t += static_cast<float>(Time::deltaTime) * HealthBarFadeOutSpeed;
    // At the default speed of 4 the fade takes a quarter of a second; the last step can push t
    // past 1, hence the floor.
    SetOpacity(std::max(0.0f, 1 - t));
    co_await NextFrame();
  }
}

}  // namespace ev
