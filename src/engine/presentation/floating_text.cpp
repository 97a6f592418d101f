/*
 * Moves, grows and fades a text one time step at a time until its life ends. Update picks the
 * scaled or unscaled clock and passes the delta to Step, which does nothing until Show has set
 * running. Enabling adds the instance to the LiveList that Enabled returns, and disabling takes it
 * out again.
 */
#include "engine/presentation/floating_text.h"

#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/live_list.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(FloatingText, "FloatingText");
static_assert(LiveList<FloatingText>::Slotted(), "enabling and disabling stay constant-time");

const std::vector<FloatingText*>& FloatingText::Enabled() { return LiveList<FloatingText>::All(); }

void FloatingText::Show(const std::string& t, Color c, float life) {
  text = t;
  color = c;
  lifetime = life;
  alpha = 1.0f;
  progress = 0;
  running = true;
}

void FloatingText::Step(float dt) {
  if (!running) return;
  // A life of zero or less ends on its first step, which also keeps the division below from
  // meeting zero.
  if (lifetime <= 0) {
    progress = 1;
  } else {
    progress += dt / lifetime;
  }
  if (velocity.x != 0 || velocity.y != 0) {  // texts moved by their drivers stand still here
    Vec3 p = GetNode().LocalPosition();
    p.x += velocity.x * dt;
    p.y += velocity.y * dt;
    GetNode().SetLocalPosition(p);
  }
  // Changed after the move, so this step still travels at the old speed.
  velocity.y -= gravity * dt;
  scale += scaleGrowth * dt;
  // With fadeStartAt 0.75, progress 0.9 gives 1 - 0.15 / 0.25 = 0.4. A fadeStartAt of 1 or more
  // skips the fade and its division, so alpha holds until the end.
  if (progress >= fadeStartAt && fadeStartAt < 1.0f)
    alpha = Clamp01(1.0f - (progress - fadeStartAt) / (1.0f - fadeStartAt));
  if (progress >= 1.0f) {
    progress = 1.0f;
    alpha = 0.0f;
    running = false;
    OnFinished.Raise();
    // Listeners have just run and may have destroyed the node, hence the check.
    if (deactivateOnEnd && !GetNode().IsDestroyed()) GetNode().SetActive(false);
  }
}

void FloatingText::Update() { Step(static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime)); }

void FloatingText::OnEnable() {
  LiveList<FloatingText>::Add(this);
  if (playOnEnable) Show(text, color, lifetime);
}
void FloatingText::OnDisable() { LiveList<FloatingText>::Remove(this); }

void FloatingText::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  text = JsonGet<std::string>(f, "text", text);
  color = ColorFromJson(f, "color", color);
  fontSize = JsonGet<float>(f, "fontSize", fontSize);
  scale = JsonGet<float>(f, "scale", scale);
  // A missing field gives WORLD here, while the other fields keep their current value.
  space = JsonGet<std::string>(f, "space", "WORLD") == "CANVAS" ? Spaces::CANVAS : Spaces::WORLD;
  velocity = Vec2FromJson(f, "velocity", velocity);
  gravity = JsonGet<float>(f, "gravity", gravity);
  scaleGrowth = JsonGet<float>(f, "scaleGrowth", scaleGrowth);
  lifetime = JsonGet<float>(f, "lifetime", lifetime);
  fadeStartAt = JsonGet<float>(f, "fadeStartAt", fadeStartAt);
  useUnscaledTime = JsonGet<bool>(f, "useUnscaledTime", useUnscaledTime);
  deactivateOnEnd = JsonGet<bool>(f, "deactivateOnEnd", deactivateOnEnd);
  playOnEnable = JsonGet<bool>(f, "playOnEnable", playOnEnable);
}

}  // namespace ev
