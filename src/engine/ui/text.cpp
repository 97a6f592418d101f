/*
 * Turns a text's string and style into lines of runs and keeps them until an input changes. Lines
 * compares its inputs with a stored key and parses again on a difference, which also marks the
 * size estimate stale. EstimatedSize goes through Lines first for that reason.
 */
#include "engine/ui/text.h"

#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/text_metrics.h"

namespace ev {

EV_REGISTER_COMPONENT(Text, "Text");

const std::vector<RichLine>& Text::Lines() const {
  if (linesParsed && linesKey.text == text && linesKey.color == color && linesKey.fontSize == fontSize &&
      linesKey.richText == richText && linesKey.bold == bold)
    return lines;
  linesKey = {text, color, fontSize, richText, bold};
  linesParsed = true;
  // The estimate was made from the old lines; without this reset EstimatedSize would go on
  // returning their size.
  sizeEstimated = false;
  lines.clear();
  if (richText) {
    lines = RichText::Parse(text, color, fontSize);
  } else {
    // One line exists from the start and each break adds another, so a, two breaks and b give
    // three lines, the middle one without runs, and an empty text gives one empty line.
    lines.emplace_back();
    std::string cur;
    for (char c : text) {
      if (c == '\n') {
        if (!cur.empty()) lines.back().runs.push_back({cur, color, fontSize});
        cur.clear();
        lines.emplace_back();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) lines.back().runs.push_back({cur, color, fontSize});
  }
  // Only switches bold on, so runs that came out of the markup bold stay bold when the setting is
  // off.
  if (bold)
    for (auto& l : lines)
      for (auto& r : l.runs) r.bold = true;
  return lines;
}

Vec2 Text::EstimatedSize() const {
  const std::vector<RichLine>& l = Lines();
  if (!sizeEstimated) {
    estimatedSize = TextMetrics::Estimate(l, fontSize);
    sizeEstimated = true;
  }
  return estimatedSize;
}

void Text::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  ReadGraphicFields(f);
  text = JsonGet<std::string>(f, "text", text);
  fontSize = JsonGet<float>(f, "fontSize", fontSize);
  // A missing or unknown name matches no branch and keeps the present alignment.
  std::string a = JsonGet<std::string>(f, "alignment", "");
  if (a == "LEFT") alignment = HorizontalAlignments::LEFT;
  else if (a == "RIGHT") alignment = HorizontalAlignments::RIGHT;
  else if (a == "CENTER") alignment = HorizontalAlignments::CENTER;
  std::string v = JsonGet<std::string>(f, "verticalAlignment", "");
  if (v == "TOP") verticalAlignment = VerticalAlignments::TOP;
  else if (v == "BOTTOM") verticalAlignment = VerticalAlignments::BOTTOM;
  else if (v == "MIDDLE") verticalAlignment = VerticalAlignments::MIDDLE;
  wrap = JsonGet<bool>(f, "wrap", wrap);
  richText = JsonGet<bool>(f, "richText", richText);
  bold = JsonGet<bool>(f, "bold", bold);
  lineSpacing = JsonGet<float>(f, "lineSpacing", lineSpacing);
  shadowColor = ColorFromJson(f, "shadowColor", shadowColor);
  shadowOffset = Vec2FromJson(f, "shadowOffset", shadowOffset);
}

}  // namespace ev
