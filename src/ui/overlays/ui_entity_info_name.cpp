/*
 * Fills a text label from an entity and ties it to that entity's life: SetEntity writes the text
 * and listens to OnDeath, whose handler returns the label to UIEntityInfoManager.
 */
#include "ui/overlays/ui_entity_info_name.h"

#include "engine/prefab.h"
#include "ui/overlays/ui_entity_info_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityInfoName, "UIEntityInfoName");

void UIEntityInfoName::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  textPath = JsonGet<std::string>(f, "TextName", textPath);
}

void UIEntityInfoName::Awake() {
  if (!textName) {
    Node* n = GetNode().Find(textPath);
    // The Text on this node is used only when no child matches textPath; a child without a Text
    // leaves textName null.
    textName.Reset(n ? n->GetComponent<Text>() : GetComponent<Text>());
  }
}

void UIEntityInfoName::SetEntity(BaseEntiity* e, float offset, Node* customAnchor) {
  UIEntityAttachableUIElement::SetEntity(e, offset, customAnchor);
  if (!e) return;
  if (Text* t = textName.Get()) t->text = e->Name.empty() ? e->GetNode().name : e->Name;
  deathToken.Reset();
  subscribed.Reset(e);
  // The handler captures this, so OnDisable must drop the token before the label is reused.
  deathToken = Subscription(e->OnDeath, [this] {
    subscribed.Reset();
    if (UIEntityInfoManager* m = UIEntityInfoManager::Ins()) m->RemoveAttachable(this);
    else Disable();
  });
}

void UIEntityInfoName::OnDisable() {
  PoolableObject::OnDisable();
  deathToken.Reset();
  subscribed.Reset();
}

}  // namespace ev
