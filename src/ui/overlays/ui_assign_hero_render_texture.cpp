#include "ui/overlays/ui_assign_hero_render_texture.h"

#include "engine/prefab.h"
#include "ui/overlays/ui_entity_camera_renderer.h"

namespace ev {

EV_REGISTER_COMPONENT(UIAssignHeroRenderTexture, "UIAssignHeroRenderTexture");

void UIAssignHeroRenderTexture::OnEnable() { Mirror(); }
void UIAssignHeroRenderTexture::LateUpdate() { Mirror(); }

void UIAssignHeroRenderTexture::Mirror() {
  auto* img = GetComponent<Image>();
  UIEntityCameraRenderer* view = UIEntityCameraRenderer::Ins();
  if (!img || !view) return;
  Sprite* s = view->ShownSprite();
  img->spriteId = s ? s->spriteId : "";
  img->preserveAspect = true;
  if (auto* w = GetComponent<Widget>()) {
    AnimationPose p = s ? s->pose : AnimationPose{};
    // Pose offsets are world units on the model; the picture shows 2 units across its width.
    const float unitsToCanvas = w->Size().x / 2.0f;
    w->pose = {p.offset * unitsToCanvas, p.scale, p.rotation, p.alpha};
  }
}

}  // namespace ev
