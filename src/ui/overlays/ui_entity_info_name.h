// A name label above an entity: its Name, or the name of its node when it has none. It goes
// away when the entity is removed.
#pragma once
#include "engine/node.h"
#include <string>

#include "engine/event.h"
#include "engine/ui/text.h"
#include "ui/overlays/ui_entity_attachable_ui_element.h"

namespace ev {

class UIEntityInfoName : public UIEntityAttachableUIElement {
 public:
  void SetText(Text* t) { textName.Reset(t); }
  Text* TextName() const { return textName.Get(); }

  void SetEntity(BaseEntiity* e, float offset, Node* customAnchor) override;
  // Fields: "TextName" (child path, default "Text").
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDisable() override;

 private:
  Ref<Text> textName;
  std::string textPath = "Text";
  Ref<BaseEntiity> subscribed;
  Subscription deathToken;
};

}  // namespace ev
