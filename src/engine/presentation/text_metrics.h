// Room a text takes, estimated without a font: layout rules that keep texts apart must give
// the same answer headless as in the window. Each character counts a little more than the game
// font's (bold) advance for its class (narrow marks, digits and most letters, capitals, the
// widest letters), so an estimate never comes out smaller than the drawn text.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ui/rich_text.h"

namespace ev {

struct TextMetrics {
  static constexpr float kAdvance = 0.72f;     // digits and most letters, in font sizes
  static constexpr float kLineHeight = 1.17f;  // per line, in font sizes
  static constexpr float kPadding = 0.1f;      // once per line, for the ink past the last advance

  // Characters of a UTF-8 text (each code point counts once).
  static int Characters(const std::string& utf8);
  // Sum of the advances of one line of UTF-8 text, in font sizes.
  static float Advances(const std::string& utf8);
  // Width and height of plain text (lines split at "\n") at a font size.
  static Vec2 Estimate(const std::string& text, float fontSize);
  // The same for laid-out rich lines, each run at its own size.
  static Vec2 Estimate(const std::vector<RichLine>& lines, float fontSize);
  // A rectangle of the given size centred on a point.
  static Rect Centred(Vec2 centre, Vec2 size) {
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
  }
};

}  // namespace ev
