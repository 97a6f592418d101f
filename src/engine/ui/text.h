// A text in a widget's rectangle: rich markup (see RichText), a font size in canvas units,
// alignment inside the rectangle, a base colour, optional word wrap at the rectangle's width.
#pragma once
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace ev {

class Text : public Graphic {
 public:
  enum class HorizontalAlignments { LEFT, CENTER, RIGHT };
  enum class VerticalAlignments { TOP, MIDDLE, BOTTOM };

  std::string text;
  float fontSize = 40.0f;
  HorizontalAlignments alignment = HorizontalAlignments::CENTER;
  VerticalAlignments verticalAlignment = VerticalAlignments::MIDDLE;
  bool wrap = true;
  bool richText = true;
  bool bold = false;
  float lineSpacing = 1.0f;  // multiple of the line height
  // A drop shadow under every run (alpha 0: none); offset in canvas units, y up.
  Color shadowColor = Color::Clear();
  Vec2 shadowOffset{3, -3};

  Text() { raycastTarget = false; }

  // The lines and runs the renderer lays out (plain text gives one run per line). Parsed
  // again only after the text, colour, size, markup or bold setting changed; the reference
  // holds until the next call.
  const std::vector<RichLine>& Lines() const;
  // TextMetrics' estimate of those lines at fontSize (no wrap), kept with them.
  Vec2 EstimatedSize() const;

  // Fields: "text", "fontSize", "color", "alignment" ("LEFT"/"CENTER"/"RIGHT"),
  // "verticalAlignment" ("TOP"/"MIDDLE"/"BOTTOM"), "wrap", "richText", "bold", "lineSpacing",
  // "raycastTarget", "shadowColor", "shadowOffset".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 private:
  // What the cached lines were parsed from.
  struct LinesKey {
    std::string text;
    Color color;
    float fontSize = 0;
    bool richText = false, bold = false;
    bool operator==(const LinesKey&) const = default;
  };
  mutable LinesKey linesKey;
  mutable std::vector<RichLine> lines;
  mutable bool linesParsed = false;
  mutable bool sizeEstimated = false;
  mutable Vec2 estimatedSize{};
};

}  // namespace ev
