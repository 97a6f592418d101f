/*
 * Reads optional JSON fields into plain values without throwing on a wrong shape. The fixed-size
 * readers return the caller's default silently when the field is absent or null, and with a
 * warning when it is malformed. The list readers take no default: they return whatever elements
 * fit, or an empty list, and log nothing.
 */
#include "run/run_json.h"

namespace ev::runjson {

std::pair<int, int> IntPair(const json& f, const char* field, std::pair<int, int> def) {
  auto it = f.find(field);
  if (it == f.end() || it->is_null()) return def;
  // Elements past the second are ignored, and a fraction is cut toward zero: [2.7, 5, 9] gives {2,
  // 5}.
  if (it->is_array() && it->size() >= 2 && (*it)[0].is_number() && (*it)[1].is_number())
    return {(*it)[0].get<int>(), (*it)[1].get<int>()};
  Log::Warning(std::string("Field ") + field + " is not a pair of numbers; using the default");
  return def;
}

Vec2 FloatPair(const json& f, const char* field, Vec2 def) {
  auto it = f.find(field);
  if (it == f.end() || it->is_null()) return def;
  if (it->is_array() && it->size() >= 2 && (*it)[0].is_number() && (*it)[1].is_number())
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
  Log::Warning(std::string("Field ") + field + " is not a pair of numbers; using the default");
  return def;
}

std::array<float, 4> Quad(const json& f, const char* field, std::array<float, 4> def) {
  auto it = f.find(field);
  if (it == f.end() || it->is_null()) return def;
  if (it->is_array() && it->size() >= 4) {
    std::array<float, 4> out{};
    // One bad element discards the whole quad, so authored and default numbers are never mixed.
    for (size_t i = 0; i < 4; ++i) {
      if (!(*it)[i].is_number()) {
        Log::Warning(std::string("Field ") + field + " holds a value that is not a number; using the default");
        return def;
      }
      out[i] = (*it)[i].get<float>();
    }
    return out;
  }
  Log::Warning(std::string("Field ") + field + " is not four numbers; using the default");
  return def;
}

std::vector<float> FloatList(const json& f, const char* field) {
  std::vector<float> out;
  auto it = f.find(field);
  if (it == f.end() || !it->is_array()) return out;
  // Skipped elements leave no gap, so later ones move up: [1, "a", 3] gives two entries, with 3 at
  // index 1.
  for (auto& v : *it)
    if (v.is_number()) out.push_back(v.get<float>());
  return out;
}

std::vector<int> IntList(const json& f, const char* field) {
  std::vector<int> out;
  auto it = f.find(field);
  if (it == f.end() || !it->is_array()) return out;
  for (auto& v : *it)
    if (v.is_number()) out.push_back(v.get<int>());
  return out;
}

std::vector<std::string> StringList(const json& f, const char* field) {
  std::vector<std::string> out;
  auto it = f.find(field);
  if (it == f.end() || !it->is_array()) return out;
  for (auto& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace ev::runjson
