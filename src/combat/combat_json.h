// Field readers for combat content: enumerations by number or by name, vectors as [x, y],
// stat lists, and status bit sets as a number, a name or a list of names.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "economy/stat.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/math.h"

namespace ev::combat_json {

template <class E>
E Enum(const json& j, const char* field, E def, std::initializer_list<std::pair<const char*, E>> names,
       const std::string& owner) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return def;
  if (it->is_number_integer()) {
    const int v = it->get<int>();
    for (auto& [n, e] : names)
      if (static_cast<int>(e) == v) return e;
    // Numbers outside the named set are kept: several rules say what "other values" do.
    return static_cast<E>(v);
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    for (auto& [n, e] : names)
      if (s == n) return e;
  }
  Log::Warning(owner + ": " + field + " has an unknown value; using the default");
  return def;
}

inline Vec2 V2(const json& j, const char* field, Vec2 def) {
  auto it = j.find(field);
  if (it == j.end() || !it->is_array() || it->size() < 2) return def;
  try {
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
  } catch (const std::exception&) {
    return def;
  }
}

inline Vec3 V3(const json& j, const char* field, Vec3 def) {
  auto it = j.find(field);
  if (it == j.end() || !it->is_array() || it->size() < 2) return def;
  try {
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), it->size() > 2 ? (*it)[2].get<float>() : 0.0f};
  } catch (const std::exception&) {
    return def;
  }
}

inline StatList Stats(const json& j, const char* field, AssetDatabase& db, const std::string& owner) {
  StatList out;
  auto it = j.find(field);
  if (it == j.end() || !it->is_array()) return out;
  for (auto& s : *it)
    if (s.is_object()) out.push_back(Stat::FromJson(s, &db, owner));
  return out;
}

// A bit set of named flags: 5, "PUSHABLE", ["PUSHABLE", "IMMUNE"] or "PUSHABLE|IMMUNE".
int Flags(const json& j, const char* field, int def, std::initializer_list<std::pair<const char*, int>> names,
          const std::string& owner);

}  // namespace ev::combat_json
