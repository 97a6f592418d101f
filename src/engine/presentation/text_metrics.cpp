/*
 * Estimates text size from fixed advances per character class, with no font involved. Advances
 * measures one line in font sizes, and both Estimate overloads scale it, add padding once per
 * line, keep the widest line and sum the heights.
 */
#include "engine/presentation/text_metrics.h"

#include <algorithm>

namespace ev {

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a two-byte letter once.
int TextMetrics::Characters(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

float TextMetrics::Advances(const std::string& utf8) {
  float sum = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its letter counted already
    if (c >= 0x80) sum += 0.9f;        // a letter beyond ASCII
    else if (c == 'W' || c == 'M' || c == 'm' || c == 'w') sum += 1.14f;
    else if (c >= 'A' && c <= 'Z') sum += 0.86f;
    else if (c == '+' || c == '=' || c == '%' || c == '#' || c == '&' || c == '@') sum += 0.92f;
    else if (c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == 'i' || c == 'l' || c == 'j' ||
             c == '\'' || c == '|')
      sum += 0.46f;
    else if (c == '-' || c == '(' || c == ')' || c == 'r' || c == 't' || c == 'f') sum += 0.52f;
    else sum += kAdvance;
  }
  return sum;
}

// "ab" at size 10 is (0.72 * 2 + 0.1) * 10 = 15.4 wide and 11.7 high.
Vec2 TextMetrics::Estimate(const std::string& text, float fontSize) {
  float widest = 0;
  int lines = 0;
  size_t start = 0;
  // The <= lets empty text count as one line, and "a\n" as two.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty()) widest = std::max(widest, (Advances(line) + kPadding) * fontSize);
    ++lines;
    start = end + 1;
  }
  return {widest, lines * kLineHeight * fontSize};
}

Vec2 TextMetrics::Estimate(const std::vector<RichLine>& lines, float fontSize) {
  Vec2 size{};
  for (const RichLine& line : lines) {
    float width = 0, tallest = 0;
    for (const RichRun& run : line.runs) {
      // A run without a positive size of its own takes the caller's font size.
      const float s = run.size > 0 ? run.size : fontSize;
      width += Advances(run.text) * s;
      tallest = std::max(tallest, s);
    }
    if (!line.runs.empty()) width += kPadding * (tallest > 0 ? tallest : fontSize);
    size.x = std::max(size.x, width);
    // The tallest run sets the line's height; a line with no runs still takes one line at
    // fontSize.
    size.y += kLineHeight * (tallest > 0 ? tallest : fontSize);
  }
  return size;
}

}  // namespace ev
