// An entity's request for an overlay: when it starts it asks the overlay manager for one made
// from its template, remembers it and announces it (champion bars fill their aura icons from
// there). Placed on the entity's node or on a child of it.
// Prefab component "AttachEntityUIElement": Template (prefab), Offset, CustomAnchor (path
// below the entity's node).
#pragma once
#include <string>

#include "engine/event.h"
#include "engine/node.h"
#include "ui/overlays/ui_entity_attachable_ui_element.h"

namespace ev {

class Prefab;

class AttachEntityUIElement : public Component {
 public:
  float Offset = 0;
  const Prefab* Template = nullptr;
  Event<UIEntityAttachableUIElement*> OnUICreated;

  UIEntityAttachableUIElement* Attachable() const { return attachableUIElement.Get(); }
  // A new template and offset; the current overlay (if any) is given back first.
  void SetAttachable(const Prefab* templ, float offset);
  // The child of the entity's node the overlay follows (empty: the node itself).
  void SetCustomAnchorPath(const std::string& path) { customAnchorPath = path; }
  void RequestOverlay();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
  void OnDestroy() override;

 private:
  BaseEntiity* Owner() const;
  Ref<UIEntityAttachableUIElement> attachableUIElement;
  std::string customAnchorPath;
  bool started = false;
};

}  // namespace ev
