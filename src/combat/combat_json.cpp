/*
 * Turns a JSON value holding flags into an int: a number passes through, while a string or an
 * array is broken into names whose bits are looked up and OR-ed together.
 */
#include "combat/combat_json.h"

namespace ev::combat_json {

namespace {
bool NameBit(const std::string& s, std::initializer_list<std::pair<const char*, int>> names, int& out) {
  for (auto& [n, v] : names)
    if (s == n) {
      out = v;
      return true;
    }
  return false;
}
}  // namespace

int Flags(const json& j, const char* field, int def, std::initializer_list<std::pair<const char*, int>> names,
          const std::string& owner) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return def;
  if (it->is_number_integer()) return it->get<int>();
  std::vector<std::string> parts;
  if (it->is_string()) {
    std::string s = it->get<std::string>();
    size_t start = 0;
    // "PUSHABLE | IMMUNE" gives two trimmed parts. After a trailing bar start equals the size, and
    // the empty part it yields is dropped.
    while (start <= s.size()) {
      size_t bar = s.find('|', start);
      std::string part = s.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      while (!part.empty() && part.front() == ' ') part.erase(part.begin());
      while (!part.empty() && part.back() == ' ') part.pop_back();
      if (!part.empty()) parts.push_back(part);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  } else if (it->is_array()) {
    for (auto& e : *it)
      if (e.is_string()) parts.push_back(e.get<std::string>());
  } else {
    Log::Warning(owner + ": " + field + " is not a set of flags; using the default");
    return def;
  }
  // Starts from 0, not def, so an empty string, an empty array or only unknown names clear the
  // default.
  int bits = 0;
  for (auto& p : parts) {
    int b = 0;
    if (NameBit(p, names, b)) bits |= b;
    else Log::Warning(owner + ": unknown flag " + p + " in " + field);
  }
  return bits;
}

}  // namespace ev::combat_json
