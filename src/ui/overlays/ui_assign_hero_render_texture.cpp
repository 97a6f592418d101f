/*
 * Copies the sprite id and animation pose of one part of the hero model view onto the Image and
 * Widget of its own node. Deserialize picks the part, OnEnable mirrors it at once, and LateUpdate
 * repeats that every frame unless the screen is hidden. Without an Image or a view nothing is
 * changed.
 */
#include "ui/overlays/ui_assign_hero_render_texture.h"

#include "engine/log.h"
#include "engine/prefab.h"
#include "ui/overlays/ui_entity_camera_renderer.h"

namespace ev {

EV_REGISTER_COMPONENT(UIAssignHeroRenderTexture, "UIAssignHeroRenderTexture");

void UIAssignHeroRenderTexture::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  const std::string part = JsonGet<std::string>(f, "Shows", "Model");
  if (part == "Padlock") shows = Parts::Padlock;
  else if (part == "TierUp") shows = Parts::TierUp;
  else {
    if (part != "Model") Log::Warning("UIAssignHeroRenderTexture: unknown part \"" + part + "\", showing the model");
    shows = Parts::Model;
  }
}

void UIAssignHeroRenderTexture::OnEnable() { Mirror(); }
void UIAssignHeroRenderTexture::LateUpdate() {
  if (!hidden.Hidden(GetNode())) Mirror();
}

void UIAssignHeroRenderTexture::Mirror() {
  auto* img = GetComponent<Image>();
  UIEntityCameraRenderer* view = UIEntityCameraRenderer::Ins();
  if (!img || !view) return;
  const Sprite* s = nullptr;
  if (shows == Parts::Model) {
    s = view->ShownSprite();
  } else {
    const Animator* effect = shows == Parts::Padlock ? view->Padlock() : view->TierUpEffect();
    // Only the Image is switched with the effect, not this component, so LateUpdate keeps running
    // and can bring the picture back.
    if (effect && effect->GetNode().ActiveInHierarchy()) s = effect->GetComponent<Sprite>();
    // An effect the view does not show leaves nothing over the model.
    if (img->Enabled() != (s != nullptr)) img->SetEnabled(s != nullptr);
  }
  img->spriteId = s ? s->spriteId : "";
  img->preserveAspect = true;
  if (auto* w = GetComponent<Widget>()) {
    AnimationPose p = s ? s->pose : AnimationPose{};
    // Pose offsets are world units on the model; the picture shows 2 units across its width.
    const float unitsToCanvas = w->Size().x / 2.0f;
    // Only the offset needs converting: on a widget 300 units wide the factor is 150, so an offset
    // of 0.1 moves the picture 15 units.
    w->pose = {p.offset * unitsToCanvas, p.scale, p.rotation, p.alpha};
  }
}

}  // namespace ev
