// A picture in a widget's rectangle: a sprite id (or a plain colour block without one),
// tinted, optionally filled only in part along a direction (bars, timers).
#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace ev {

class Image : public Graphic {
 public:
  enum class Types { SIMPLE, SLICED };
  enum class FillMethods { NONE, HORIZONTAL, VERTICAL };
  // Where the fill starts: LEFT/BOTTOM grow right/up, RIGHT/TOP grow left/down.
  enum class FillOrigins { LEFT_OR_BOTTOM, RIGHT_OR_TOP };

  std::string spriteId;  // empty: a solid block of colour
  FillMethods fillMethod = FillMethods::NONE;
  FillOrigins fillOrigin = FillOrigins::LEFT_OR_BOTTOM;
  float fillAmount = 1.0f;  // 0..1
  bool preserveAspect = false;
  // SLICED: the corners (border widths in the picture's own units: left, bottom, right, top)
  // keep their size and the edges and middle stretch, so one frame serves any rectangle.
  Types type = Types::SIMPLE;
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  float borderScale = 1.0f;  // canvas units per picture unit for the border

  // The shown part as fractions of the rectangle (x, y, w, h; y up), given the fill.
  Rect FilledFraction() const;

  // Fields: "sprite", "color", "raycastTarget", "fillMethod" ("HORIZONTAL"/"VERTICAL"),
  // "fillOrigin" ("LEFT", "RIGHT", "BOTTOM", "TOP"), "fillAmount", "preserveAspect",
  // "imageType" ("SIMPLE"/"SLICED"), "border" (one number or [left, bottom, right, top]), "borderScale".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
};

}  // namespace ev
