/*
 * Switches a floating piece between free and taken; Disable hides the node but leaves the entity
 * and anchor references until the next SetEntity overwrites them.
 */
#include "ui/overlays/ui_entity_attachable_ui_element.h"

namespace ev {

void UIEntityAttachableUIElement::SetEntity(BaseEntiity* e, float offset, Node* customAnchor) {
  anchor.Reset(customAnchor ? customAnchor : (e ? &e->GetNode() : nullptr));
  Offset = offset;
  entity.Reset(e);
  isAvailable = false;
}

void UIEntityAttachableUIElement::Disable() {
  isAvailable = true;
  GetNode().SetActive(false);
}

void UIEntityAttachableUIElement::Enable() { isAvailable = false; }

}  // namespace ev
