#include "engine/ui/image.h"

#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"

namespace ev {

EV_REGISTER_COMPONENT(Image, "Image");

void Graphic::ReadGraphicFields(const nlohmann::json& f) {
  color = ColorFromJson(f, "color", color);
  raycastTarget = JsonGet<bool>(f, "raycastTarget", raycastTarget);
}

Rect Image::FilledFraction() const {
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
  if (method == "HORIZONTAL") fillMethod = FillMethods::HORIZONTAL;
  else if (method == "VERTICAL") fillMethod = FillMethods::VERTICAL;
  std::string origin = JsonGet<std::string>(f, "fillOrigin", "");
  if (origin == "RIGHT" || origin == "TOP") fillOrigin = FillOrigins::RIGHT_OR_TOP;
  else if (origin == "LEFT" || origin == "BOTTOM") fillOrigin = FillOrigins::LEFT_OR_BOTTOM;
  fillAmount = JsonGet<float>(f, "fillAmount", fillAmount);
  preserveAspect = JsonGet<bool>(f, "preserveAspect", preserveAspect);
}

}  // namespace ev
