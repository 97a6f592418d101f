/*
 * Recomputes the flight's position from elapsed time on each update instead of stepping it, so the
 * path follows both end nodes if they move. Awake looks up the sprite by the path Deserialize
 * read, and Start sets the time Progress measures from. Update then feeds that progress through
 * the two curves.
 */
#include "combat/projectile_lerp.h"

#include <algorithm>

#include "combat/attack_pattern.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(ProjectileLerp, "ProjectileLerp");

float KeyCurve::Evaluate(float t) const {
  if (keys.empty()) return t;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      // With keys (0, 0), (0.5, 1), (1, 0), a t of 0.75 falls in the second segment and gives 1 +
      // (0 - 1) * 0.25 / 0.5 = 0.5.
      const auto& [t0, v0] = keys[i - 1];
      const auto& [t1, v1] = keys[i];
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  return keys.back().second;
}

KeyCurve KeyCurve::FromJson(const nlohmann::json& j, KeyCurve def) {
  if (!j.is_array()) return def;
  KeyCurve c;
  for (auto& k : j)
    if (k.is_array() && k.size() >= 2 && k[0].is_number() && k[1].is_number())
      c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
  // Evaluate needs keys in ascending time. Malformed entries were skipped above, and if none are
  // left the default curve stands.
  std::sort(c.keys.begin(), c.keys.end());
  return c.keys.empty() ? def : c;
}

void ProjectileLerp::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  duration = JsonGet<float>(f, "duration", duration);
  offsetStrength = JsonGet<float>(f, "offsetStrength", offsetStrength);
  if (auto it = f.find("timeCurve"); it != f.end()) timeCurve = KeyCurve::FromJson(*it, timeCurve);
  if (auto it = f.find("offsetCurve"); it != f.end()) offsetCurve = KeyCurve::FromJson(*it, offsetCurve);
  spritePath = JsonGet<std::string>(f, "spriteObject", spritePath);
}

void ProjectileLerp::Awake() { spriteObject = spritePath.empty() ? nullptr : GetNode().Find(spritePath); }

void ProjectileLerp::Start() {
  startTime = Time::time;
  if (origin && target) distance = Vec2::Distance(origin->Position2D(), target->Position2D());
  GetNode().SetLocalRotation(static_cast<float>(Random::Range(0, 360)));
}

float ProjectileLerp::Progress() const {
  // A duration of zero or less counts as already finished, which also avoids the division. The
  // result is not capped, so it passes 1 after the end.
  return duration > 0 ? static_cast<float>((Time::time - startTime) / duration) : 1.0f;
}

void ProjectileLerp::Update() {
  const float t = Progress();
  if (origin && target) {
    const Vec2 a = origin->Position2D(), b = target->Position2D();
    // The curve's output is clamped, so the node cannot overshoot either end; for the offset only
    // the input is clamped, leaving its height free.
    const Vec2 p = Vec2::Lerp(a, b, std::clamp(timeCurve.Evaluate(t), 0.0f, 1.0f));
    GetNode().SetPosition(p);
    if (spriteObject) {
      const Vec2 sp = p + Vec2{0, offsetStrength * offsetCurve.Evaluate(std::clamp(t, 0.0f, 1.0f))};
      spriteObject->SetPosition(sp);
      // Aims from the raised position rather than from the node's, so the sprite tilts along its
      // arc.
      spriteObject->SetRotation(AttackPattern::SignedAngle({1, 0}, b - sp));
    }
  }
  if (t >= 1 && spriteObject) spriteObject->SetActive(false);
}

}  // namespace ev
