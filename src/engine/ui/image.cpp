/*
 * Reads a picture's settings from JSON and works out which part of its rectangle the fill leaves
 * showing. Deserialize takes the shared graphic fields first, then the image's own, and passes
 * each member's current value as the fallback, so absent fields leave the defaults standing.
 * FilledFraction computes from the members on each call, so a changed fillAmount needs no refresh
 * step.
 */
#include "engine/ui/image.h"

#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"

namespace ev {

EV_REGISTER_COMPONENT(Image, "Image");

void Graphic::ReadGraphicFields(const nlohmann::json& f) {
  color = ColorFromJson(f, "color", color);
  raycastTarget = JsonGet<bool>(f, "raycastTarget", raycastTarget);
}

Rect Image::FilledFraction() const {
  // fillAmount is stored as given and only limited here. With 0.25 from RIGHT_OR_TOP, HORIZONTAL
  // gives {0.75, 0, 0.25, 1}, the right-hand quarter.
  float a = Clamp01(fillAmount);
  bool fromStart = fillOrigin == FillOrigins::LEFT_OR_BOTTOM;
  switch (fillMethod) {
    case FillMethods::HORIZONTAL:
      return {fromStart ? 0.0f : 1.0f - a, 0, a, 1};
    case FillMethods::VERTICAL:
      return {0, fromStart ? 0.0f : 1.0f - a, 1, a};
    case FillMethods::NONE:
      break;
  }
  return {0, 0, 1, 1};
}

void Image::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  ReadGraphicFields(f);
  spriteId = JsonGet<std::string>(f, "sprite", spriteId);
  std::string method = JsonGet<std::string>(f, "fillMethod", "");
  // An unrecognised name matches neither branch and leaves the method as it was; origin and image
  // type work alike.
  if (method == "HORIZONTAL") fillMethod = FillMethods::HORIZONTAL;
  else if (method == "VERTICAL") fillMethod = FillMethods::VERTICAL;
  std::string origin = JsonGet<std::string>(f, "fillOrigin", "");
  if (origin == "RIGHT" || origin == "TOP") fillOrigin = FillOrigins::RIGHT_OR_TOP;
  else if (origin == "LEFT" || origin == "BOTTOM") fillOrigin = FillOrigins::LEFT_OR_BOTTOM;
  fillAmount = JsonGet<float>(f, "fillAmount", fillAmount);
  preserveAspect = JsonGet<bool>(f, "preserveAspect", preserveAspect);
  std::string t = JsonGet<std::string>(f, "imageType", "");
  if (t == "SLICED") type = Types::SLICED;
  else if (t == "SIMPLE") type = Types::SIMPLE;
  // Elements are checked before they are read because get<float>() throws on a value that is not a
  // number. Any other shape is logged and leaves the widths untouched.
  if (auto b = f.find("border"); b != f.end()) {
    if (b->is_number()) {
      borderLeft = borderBottom = borderRight = borderTop = b->get<float>();
    } else if (b->is_array() && b->size() == 4 && (*b)[0].is_number() && (*b)[1].is_number() && (*b)[2].is_number() &&
               (*b)[3].is_number()) {
      borderLeft = (*b)[0].get<float>();
      borderBottom = (*b)[1].get<float>();
      borderRight = (*b)[2].get<float>();
      borderTop = (*b)[3].get<float>();
    } else {
      Log::Warning("Image border " + b->dump() + " is not readable; drawn without a border");
    }
  }
  borderScale = JsonGet<float>(f, "borderScale", borderScale);
}

}  // namespace ev
