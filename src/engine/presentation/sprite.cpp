/*
 * Holds what the renderer reads about a sprite and fills it from prefab fields. Material values
 * live in one map from name to either a number or a colour, and the typed getters fall back to a
 * default on a mismatch. DrawColor combines tint, pose and dissolve, and IsDrawn builds on it.
 * Enabling and disabling keep the shared LiveList current.
 */
#include "engine/presentation/sprite.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/live_list.h"

namespace ev {

EV_REGISTER_COMPONENT(Sprite, "Sprite");
static_assert(LiveList<Sprite>::Slotted(), "enabling and disabling stay constant-time");

// A name holds one value of one type, so setting a number replaces a colour stored under the same
// name, and the reverse.
void Sprite::SetMaterialFloat(const std::string& name, float value) { material[name] = value; }
void Sprite::SetMaterialColor(const std::string& name, Color value) { material[name] = value; }

float Sprite::GetMaterialFloat(const std::string& name, float def) const {
  auto it = material.find(name);
  if (it == material.end()) return def;
  // get_if gives null when the name holds a colour, which leads to the default instead of an
  // exception.
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return def;
}

Color Sprite::GetMaterialColor(const std::string& name, Color def) const {
  auto it = material.find(name);
  if (it == material.end()) return def;
  if (auto* c = std::get_if<Color>(&it->second)) return *c;
  return def;
}

Color Sprite::DrawColor() const {
  Color c = color;
  // Tint alpha 0.8, pose alpha 0.5 and dissolve 0.5 give 0.2. Only the dissolve is clamped here.
  c.a *= pose.alpha * Clamp01(DissolveFade());
  return c;
}

bool Sprite::IsDrawn() const { return visible && IsActiveAndEnabled() && DrawColor().a > 0.0f; }

const std::vector<Sprite*>& Sprite::Enabled() { return LiveList<Sprite>::All(); }
void Sprite::OnEnable() { LiveList<Sprite>::Add(this); }
void Sprite::OnDisable() { LiveList<Sprite>::Remove(this); }

void Sprite::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  spriteId = JsonGet<std::string>(f, "sprite", spriteId);
  color = ColorFromJson(f, "color", color);
  flipX = JsonGet<bool>(f, "flipX", flipX);
  flipY = JsonGet<bool>(f, "flipY", flipY);
  sortingOrder = JsonGet<int>(f, "sortingOrder", sortingOrder);
  size = Vec2FromJson(f, "size", size);
  pivot = Vec2FromJson(f, "pivot", pivot);
  visible = JsonGet<bool>(f, "visible", visible);
  if (auto d = f.find("decals"); d != f.end() && d->is_array()) {
    // A "decals" array replaces the whole list, even when empty; without one the current decals
    // stay.
    decals.clear();
    for (const auto& e : *d) {
      if (!e.is_object()) continue;
      SpriteDecal decal;
      decal.spriteId = JsonGet<std::string>(e, "sprite", "");
      // Anything but exactly four numbers leaves the area at its default, the full picture.
      if (auto a = e.find("area"); a != e.end() && a->is_array() && a->size() == 4 &&
                                   std::all_of(a->begin(), a->end(), [](const auto& v) { return v.is_number(); }))
        decal.area = {(*a)[0].get<float>(), (*a)[1].get<float>(), (*a)[2].get<float>(), (*a)[3].get<float>()};
      decal.color = ColorFromJson(e, "color", decal.color);
      if (!decal.spriteId.empty()) decals.push_back(decal);
    }
  }
  // Material values are merged: names not mentioned in the fields keep what they had.
  if (auto m = f.find("material"); m != f.end() && m->is_object()) {
    for (auto& [key, value] : m->items()) {
      if (value.is_number()) SetMaterialFloat(key, value.get<float>());
      else SetMaterialColor(key, ColorFromJson(value, Color::Clear()));
    }
  }
}

}  // namespace ev
