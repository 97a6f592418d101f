// The markup interface texts use: <color=#rrggbb> or <color=name> ... </color>,
// <size=+n>/<size=-n>/<size=n> ... </size>, <b>, <i>, and line breaks ("\n" or <br>).
// Unknown or malformed tags stay in the text as written.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"

namespace ev {

struct RichRun {
  std::string text;
  Color color;
  float size = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const RichRun&) const = default;
};

struct RichLine {
  std::vector<RichRun> runs;
};

struct RichText {
  // Splits markup into lines of runs; colours and sizes start from the given base.
  static std::vector<RichLine> Parse(const std::string& markup, Color baseColor, float baseSize);
  // The text without any tags (line breaks kept as "\n").
  static std::string Strip(const std::string& markup);
};

}  // namespace ev
