/*
 * Decides whether a control answers the pointer at this moment and which tint follows from that,
 * and reads the switch and the state colours from JSON.
 */
#include "engine/ui/selectable.h"

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/presentation/color_util.h"
#include "engine/ui/canvas_group.h"

namespace ev {

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::For(GetNode()).interactable;
}

Color Selectable::StateTint() const {
  // Tested first, so a control disabled while held shows disabledColor, not pressedColor.
  if (!IsInteractable()) return disabledColor;
  return pressed ? pressedColor : normalColor;
}

void Selectable::ReadSelectableFields(const nlohmann::json& f) {
  interactable = JsonGet<bool>(f, "interactable", interactable);
  normalColor = ColorFromJson(f, "normalColor", normalColor);
  pressedColor = ColorFromJson(f, "pressedColor", pressedColor);
  disabledColor = ColorFromJson(f, "disabledColor", disabledColor);
}

}  // namespace ev
