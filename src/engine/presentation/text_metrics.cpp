#include "engine/presentation/text_metrics.h"

#include <algorithm>

namespace ev {

int TextMetrics::Characters(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

Vec2 TextMetrics::Estimate(const std::string& text, float fontSize) {
  float widest = 0;
  int lines = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, Characters(text.substr(start, end - start)) * kAdvance * fontSize);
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
      const float s = run.size > 0 ? run.size : fontSize;
      width += Characters(run.text) * kAdvance * s;
      tallest = std::max(tallest, s);
    }
    size.x = std::max(size.x, width);
    size.y += kLineHeight * (tallest > 0 ? tallest : fontSize);
  }
  return size;
}

}  // namespace ev
