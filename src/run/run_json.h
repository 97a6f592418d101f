// Small readers for the fight loop's authored fields: integer pairs, float quads and
// enumerations given by name or number.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/math.h"

namespace ev::runjson {

// [x, y] of whole numbers; anything else keeps the default.
std::pair<int, int> IntPair(const json& f, const char* field, std::pair<int, int> def);
// [x, y] of numbers.
Vec2 FloatPair(const json& f, const char* field, Vec2 def);
// [left, bottom, right, top].
std::array<float, 4> Quad(const json& f, const char* field, std::array<float, 4> def);
std::vector<float> FloatList(const json& f, const char* field);
std::vector<int> IntList(const json& f, const char* field);
std::vector<std::string> StringList(const json& f, const char* field);

// An enumeration field written as its upper-case name or its number.
template <class E>
E Enum(const json& f, const char* field, E def, const std::vector<std::pair<std::string, E>>& names,
       const std::string& owner) {
  auto it = f.find(field);
  if (it == f.end() || it->is_null()) return def;
  if (it->is_number_integer()) {
    const int v = it->get<int>();
    for (const auto& [n, e] : names)
      if (static_cast<int>(e) == v) return e;
  } else if (it->is_string()) {
    for (const auto& [n, e] : names)
      if (n == it->get<std::string>()) return e;
  }
  Log::Warning(std::string("Unknown value ") + it->dump() + " of " + field + " in " + owner + "; using the default");
  return def;
}

}  // namespace ev::runjson
