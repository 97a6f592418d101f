/*
 * Performs a press and click on a control found by path, without a pointer position. The checks
 * run from the node to its control, its visibility and its group, and the first that fails decides
 * the result. Being covered by another widget is not checked.
 */
#include "engine/ui/widget_press.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text_field.h"
#include "engine/ui/toggle.h"

namespace ev {

WidgetPress::Results WidgetPress::Press(Scene& scene, const std::string& path) {
  Node* n = scene.Find(path);
  if (!n) return Results::NOT_FOUND;
  // Only these three kinds count, in this order; a node with another kind of Selectable gives
  // NO_CONTROL.
  Selectable* control = n->GetComponent<Button>();
  if (!control) control = n->GetComponent<Toggle>();
  if (!control) control = n->GetComponent<TextField>();
  if (!control) return Results::NO_CONTROL;
  if (!control->IsActiveAndEnabled()) return Results::HIDDEN;
  CanvasGroup::Effective group = CanvasGroup::For(*n);
  if (!group.blocksRaycasts) return Results::BLOCKED;
  TextField::PointerPressed(control);  // a press elsewhere takes the keyboard from a field
  // Raised before the interactable test, as in UIInput::ProcessFrame, so listeners hear presses on
  // a disabled control too.
  control->onPointerDown.Raise();
  if (!control->IsInteractable()) return Results::NOT_INTERACTABLE;
  control->Click();
  return Results::CLICKED;
}

const char* WidgetPress::ResultName(Results r) {
  switch (r) {
    case Results::CLICKED:
      return "clicked";
    case Results::NOT_FOUND:
      return "no such node";
    case Results::NO_CONTROL:
      return "no button, toggle or text field there";
    case Results::HIDDEN:
      return "not shown";
    case Results::BLOCKED:
      return "blocked by a CanvasGroup";
    case Results::NOT_INTERACTABLE:
      return "not interactable";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace ev
