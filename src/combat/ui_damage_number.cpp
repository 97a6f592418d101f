/*
 * Runs one number's flight from StartNumber until its timer reaches 1, when it reports itself free
 * to its keeper and switches its node off. Apply hands scale, alpha and colour to the label at
 * once but only marks the node's placement as owed. PlaceNode settles that later, so several moves
 * before a draw cost one placement.
 */
#include "combat/ui_damage_number.h"

#include <algorithm>

#include "combat/popoff_text_manager.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/floating_text.h"
#include "engine/random.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(UIDamageNumber, "UIDamageNumber");

void UIDamageNumber::Awake() {
  label = GetComponent<FloatingText>();
  if (label) {
    // The number drives its own motion and fade; the label only draws.
    label->space = FloatingText::Spaces::CANVAS;
    label->velocity = {};
    label->gravity = 0;
    label->scaleGrowth = 0;
    label->fadeStartAt = 1.0f;
  }
}

void UIDamageNumber::StartNumber(const std::string& t, Vec2 screenPos, Color c, float g, float life, float startScale,
                                 float spd, float screenWidth) {
  text = t;
  position = screenPos;
  color = c;
  gravity = g;
  // Update divides by lifeTime, so zero or negative input becomes a tiny positive life.
  lifeTime = life > 0 ? life : 0.0001f;
  scale = startScale;
  speed = spd;
  timer = 0;
  alpha = 1;
  const float sx = screenPos.x > screenWidth / 2 ? Random::Range(-maxDistX, 0.0f) : Random::Range(0.0f, maxDistX);
  step = {sx, Random::Range(6.0f, 8.0f) * speed};
  active = true;
  GetNode().SetActive(true);
  if (label) label->Show(text, color, 1e9f);
  Apply();
}

void UIDamageNumber::Update() {
  if (!active) return;
  const float dt = static_cast<float>(Time::deltaTime);
  // The timer is a fraction of the life, not seconds: a 0.02 s frame with a life of 0.5 adds 0.04.
  timer += dt / lifeTime;
  step.y += speed * -30.0f * dt * gravity;
  scale += dt;
  position += step;
  // With startAlphaAt at 0.75, a timer of 0.875 gives 1 - 0.125 / 0.25 = 0.5.
  alpha = timer < startAlphaAt ? 1.0f : std::max(0.0f, 1.0f - (timer - startAlphaAt) / (1.0f - startAlphaAt));
  if (timer >= 1) {
    active = false;
    // Reported after active is cleared, so IsFree agrees with the keeper's flag. A number without
    // a keeper skips this.
    if (PopoffTextManager* m = keeper.Get()) m->NumberFreed(keeperIndex);
    alpha = 0;
    Apply();
    GetNode().SetActive(false);
    return;
  }
  Apply();
}

float UIDamageNumber::FontSize() const { return label ? label->fontSize : 48.0f; }

void UIDamageNumber::Nudge(Vec2 delta) {
  position += delta;
  Apply();
}

void UIDamageNumber::PlaceNode() {
  // Does nothing unless Apply ran since the last placement, so the keeper can call it on idle
  // numbers cheaply.
  if (!placeOwed) return;
  placeOwed = false;
  GetNode().SetPosition(Vec3{position, 0});
}

void UIDamageNumber::Apply() {
  placeOwed = true;
  if (label) {
    label->scale = scale;
    label->alpha = alpha;
    label->color = color;
  }
}

}  // namespace ev
