/*
 * Checks, parses and writes JSON text. ParseJsonText measures the nesting before the parser sees
 * the text, parses it unchanged, and turns to RepairJsonUtf8 only after that parse has failed, so
 * text that parses is never rewritten. The repair walks the text once, judging escapes by their
 * code unit and other bytes by their UTF-8 sequence.
 */
#include "engine/json_text.h"

#include <cstdint>

namespace ev {

int JsonNestingDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over whatever it is, so an escaped quote does
      // not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        // One level past the limit is all a caller needs: with limit 64 the 65th nested bracket
        // ends the scan.
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at i, or 0. Surrogates (ED A0..BF) are ill-formed.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len = 0;
  uint32_t cp = 0, minimum = 0;
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, minimum = 0x80;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, minimum = 0x800;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, minimum = 0x10000;
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
  // reach.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX escape starting at i (s[i] == '\\'), or -1.
int EscapedUnit(const std::string& s, size_t i) {
  // The length test comes first, so an index at or past the end gives -1 without reading.
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int v = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int h = HexValue(s[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

}  // namespace

std::string RepairJsonUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const int unit = EscapedUnit(text, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A valid pair is twelve characters and is kept whole; otherwise only the first six are
        // replaced and what follows is judged by itself.
        const int low = EscapedUnit(text, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          out.append(text, i, 12);
          i += 12;
        } else {
          out += "\\ufffd";
          i += 6;
        }
        continue;
      }
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        out += "\\ufffd";
        i += 6;
        continue;
      }
      // Any other escape: copy both characters so an escaped backslash is not read twice.
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    const size_t len = Utf8SequenceLength(text, i);
    if (len == 0) {
      out += kReplacement;
      // Only one byte is skipped, so a cut-off E2 82 before a quote becomes two replacements and
      // the quote survives.
      ++i;
    } else {
      out.append(text, i, len);
      i += len;
    }
  }
  return out;
}

JsonParse ParseJsonText(const std::string& text, bool repairUtf8, int maxDepth) {
  JsonParse result;
  const int depth = JsonNestingDepth(text, maxDepth);
  if (depth > maxDepth) {
    result.error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return result;
  }
  try {
    result.value = nlohmann::json::parse(text);
    return result;
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  if (!repairUtf8) return result;
  const std::string repaired = RepairJsonUtf8(text);
  // Nothing was repaired, so a second parse would fail the same way; the first error stands.
  if (repaired == text) return result;
  auto j = nlohmann::json::parse(repaired, nullptr, false);
  if (j.is_discarded()) return result;
  result.value = std::move(j);
  result.error.clear();
  result.repaired = true;
  return result;
}

std::string SafeDump(const nlohmann::json& j, int indent) {
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ev
