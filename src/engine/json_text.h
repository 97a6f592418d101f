// Parsing JSON text that came from outside the program (stored records, scripts, content
// files) without trusting it: a nesting limit, so a hostile text cannot exhaust the stack
// of the recursive copies and dumps that follow a parse, and a repair of broken UTF-8.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ev {

// Deeper than anything the game writes or authors by a wide margin.
inline constexpr int kJsonMaxDepth = 64;

// The deepest nesting of lists and objects in text (brackets inside strings do not count).
// Stops counting once limit is passed, so the scan stays linear and cheap.
int JsonNestingDepth(const std::string& text, int limit = kJsonMaxDepth);

struct JsonParse {
  std::optional<nlohmann::json> value;
  std::string error;  // why there is no value (empty when there is one)
  bool repaired = false;  // broken UTF-8 or a lone surrogate was replaced by U+FFFD
};

// Parses text with the nesting limit. With repairUtf8, a text that fails only because of
// broken UTF-8 bytes or lone surrogate escapes is parsed again with those replaced.
JsonParse ParseJsonText(const std::string& text, bool repairUtf8 = true, int maxDepth = kJsonMaxDepth);

// text with every ill-formed UTF-8 sequence (including encoded surrogates) and every
// lone \uD800-\uDFFF escape replaced by U+FFFD.
std::string RepairJsonUtf8(const std::string& text);

// dump() that never throws: broken UTF-8 in strings is written as U+FFFD.
std::string SafeDump(const nlohmann::json& j, int indent = -1);

}  // namespace ev
