// Reading small vectors from prefab fields: [x, y] or one number for both.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/math.h"

namespace ev {

inline Vec2 Vec2FromJson(const nlohmann::json& v, Vec2 def) {
  if (v.is_number()) return {v.get<float>(), v.get<float>()};
  if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
    return {v[0].get<float>(), v[1].get<float>()};
  Log::Warning("Vector " + v.dump() + " is not readable; using the default");
  return def;
}

inline Vec2 Vec2FromJson(const nlohmann::json& fields, const char* field, Vec2 def) {
  auto it = fields.find(field);
  if (it == fields.end() || it->is_null()) return def;
  return Vec2FromJson(*it, def);
}

}  // namespace ev
