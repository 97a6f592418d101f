/*
 * Turns colour text and JSON values into Color channels. The lookup by field name passes what it
 * finds to the overload for a single value, which sends strings to ParseColorText and reads arrays
 * itself. Unreadable text is a plain nullopt here, while unreadable JSON logs a warning and falls
 * back to the caller's default; a missing or null field gives the default silently.
 */
#include "engine/presentation/color_util.h"

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace ev {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return 10 + c - 'a';
  return -1;
}

const std::map<std::string, Color>& Names() {
  // Keys must be lower case, because the lookup lowers the text first.
  static const std::map<std::string, Color> names = {
      {"white", {1, 1, 1, 1}},          {"black", {0, 0, 0, 1}},          {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},       {"lime", {0, 1, 0, 1}},           {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.647f, 0, 1}},   {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},   {"clear", {0, 0, 0, 0}},
  };
  return names;
}
}  // namespace

std::optional<Color> ParseColorText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = Names().find(lower);
    if (it == Names().end()) return std::nullopt;
    return it->second;
  }
  std::string hex = text.substr(1);
  // Every digit is checked before any is converted, so the -1 from HexDigit never reaches the
  // arithmetic below.
  for (char c : hex)
    if (HexDigit(c) < 0) return std::nullopt;
  // Two digits make one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
  auto byte = [&](size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f; };
  if (hex.size() == 3)
    return Color{HexDigit(hex[0]) / 15.0f, HexDigit(hex[1]) / 15.0f, HexDigit(hex[2]) / 15.0f, 1};
  if (hex.size() == 6) return Color{byte(0), byte(2), byte(4), 1};
  if (hex.size() == 8) return Color{byte(0), byte(2), byte(4), byte(6)};
  return std::nullopt;
}

Color ColorFromJson(const nlohmann::json& j, Color def) {
  if (j.is_string()) {
    if (auto c = ParseColorText(j.get<std::string>())) return *c;
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Elements are checked first because get<float>() throws on a string. The numbers are then
    // taken as they stand, without clamping to 0..1.
    bool numbers = true;
    for (auto& e : j) numbers = numbers && e.is_number();
    if (numbers)
      return Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
  }
  Log::Warning("Colour " + j.dump() + " is not readable; using the default");
  return def;
}

Color ColorFromJson(const nlohmann::json& fields, const char* field, Color def) {
  auto it = fields.find(field);
  if (it == fields.end() || it->is_null()) return def;
  return ColorFromJson(*it, def);
}

}  // namespace ev
