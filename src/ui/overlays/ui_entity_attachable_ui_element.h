// Base of the interface pieces that float above an entity (health bars, name labels). Each is
// a pooled widget: free while isAvailable, taken by SetEntity, freed by Disable.
#pragma once
#include "combat/base_entity.h"
#include "engine/object_pool.h"
#include "engine/node.h"

namespace ev {

class UIEntityAttachableUIElement : public PoolableObject {
 public:
  float Offset = 0;

  BaseEntiity* EntityPtr() const { return entity.Get(); }
  // The followed point: the entity's own node unless a custom anchor was given.
  Node* Anchor() const { return anchor.Get(); }
  bool HasEntity() const { return static_cast<bool>(entity); }

  virtual void SetEntity(BaseEntiity* e, float offset, Node* customAnchor);
  void Disable() override;
  void Enable() override;

 protected:
  Ref<BaseEntiity> entity;
  Ref<Node> anchor;
};

}  // namespace ev
