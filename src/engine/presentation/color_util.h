// Colours as content writes them: "#rrggbb", "#rrggbbaa", a few names, or [r, g, b(, a)] in 0..1.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/math.h"

namespace ev {

// "#rgb", "#rrggbb", "#rrggbbaa" or a colour name ("red", "white", ...); nullopt otherwise.
std::optional<Color> ParseColorText(const std::string& text);
// A colour field of a prefab or asset; anything unreadable warns once per call and gives def.
Color ColorFromJson(const nlohmann::json& j, Color def);
Color ColorFromJson(const nlohmann::json& fields, const char* field, Color def);

inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace ev
