/*
 * Turns markup into lines of styled runs in one pass from left to right. Parse gathers plain
 * characters in pending and, at a '<' or a line end, flushes them as a run in the style on top of
 * the stack. ReadTag then pushes or pops styles, or returns 0 so that the '<' stays as text.
 * Styles outlive line breaks, and tags still open at the end need no closer.
 */
#include "engine/ui/rich_text.h"

#include <cstdlib>

#include "engine/presentation/color_util.h"

namespace ev {

namespace {
struct Style {
  Color color;
  float size;
  bool bold, italic;
};

// Reads a tag at text[i] == '<'. Returns its length (0 when it is not a known tag) and
// applies it to the style stack.
size_t ReadTag(const std::string& s, size_t i, std::vector<Style>& stack, std::vector<char>& kinds, bool& lineBreak) {
  size_t close = s.find('>', i);
  if (close == std::string::npos) return 0;
  std::string tag = s.substr(i + 1, close - i - 1);
  size_t len = close - i + 1;
  // A copy of the style in force, so an opening tag changes one property and inherits the rest.
  // The stack is never empty: its base has no entry in kinds, and pop needs one.
  Style top = stack.back();
  auto pop = [&](char kind) -> bool {
    // Closing tags only close their own kind; a stray closer stays literal.
    if (kinds.empty() || kinds.back() != kind) return false;
    kinds.pop_back();
    stack.pop_back();
    return true;
  };
  if (tag == "br" || tag == "br/" || tag == "br /") {
    lineBreak = true;
    return len;
  }
  if (tag == "b" || tag == "i") {
    if (tag == "b") top.bold = true;
    else top.italic = true;
    stack.push_back(top);
    kinds.push_back(tag[0]);
    return len;
  }
  if (tag == "/b" || tag == "/i") return pop(tag[1]) ? len : 0;
  if (tag == "/color") return pop('c') ? len : 0;
  if (tag == "/size") return pop('s') ? len : 0;
  if (tag.rfind("color=", 0) == 0) {
    std::string value = tag.substr(6);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    auto c = ParseColorText(value);
    if (!c) return 0;
    top.color = *c;
    stack.push_back(top);
    kinds.push_back('c');
    return len;
  }
  if (tag.rfind("size=", 0) == 0) {
    std::string value = tag.substr(5);
    if (value.empty()) return 0;
    char* end = nullptr;
    float n = std::strtof(value.c_str(), &end);
    // Rejects a value with no number or with something other than '%' right after it.
    if (end == value.c_str() || (end && *end && *end != '%')) return 0;
    // Relative to the enclosing size: inside 20, "150%" gives 30, "+4" gives 24 and "12" gives 12.
    // The percent test comes first, so "+50%" means half, not an addition.
    if (end && *end == '%') top.size = top.size * n / 100.0f;
    else if (value[0] == '+' || value[0] == '-') top.size = top.size + n;
    else top.size = n;
    if (top.size < 1) top.size = 1;
    stack.push_back(top);
    kinds.push_back('s');
    return len;
  }
  return 0;
}
}  // namespace

std::vector<RichLine> RichText::Parse(const std::string& s, Color baseColor, float baseSize) {
  std::vector<RichLine> lines(1);
  std::vector<Style> stack{{baseColor, baseSize, false, false}};
  std::vector<char> kinds;
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    const Style& st = stack.back();
    auto& runs = lines.back().runs;
    // Joins text that was flushed without a change of style: in "a < b" the '<' forces a flush,
    // yet the line ends up with one run.
    if (!runs.empty() && runs.back().color == st.color && runs.back().size == st.size &&
        runs.back().bold == st.bold && runs.back().italic == st.italic)
      runs.back().text += pending;
    else
      runs.push_back({pending, st.color, st.size, st.bold, st.italic});
    pending.clear();
  };
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '\n') {
      flush();
      lines.emplace_back();
      ++i;
      continue;
    }
    if (c == '<') {
      bool lineBreak = false;
      // Flush with the style in force before the tag changes it.
      flush();
      size_t len = ReadTag(s, i, stack, kinds, lineBreak);
      if (len > 0) {
        if (lineBreak) lines.emplace_back();
        i += len;
        continue;
      }
      // Only the '<' is taken as text; the scan goes on right behind it, so a valid tag further
      // along is still found.
      pending += c;
      ++i;
      continue;
    }
    pending += c;
    ++i;
  }
  flush();
  return lines;
}

std::string RichText::Strip(const std::string& markup) {
  std::string out;
  // The colour and size are arbitrary here, since only the text of the runs is used.
  auto lines = Parse(markup, Color::White(), 10);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\n";
    for (auto& r : lines[i].runs) out += r.text;
  }
  return out;
}

}  // namespace ev
