// The exclamation mark on the chest button: shown while any watched chest kind is held.
#pragma once
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class ResourceType;

class UIGachaNotifier : public Component {
 public:
  std::vector<ResourceType*> ResourcesToCheck;
  Ref<Node> Mark;

  void Start() override { Refresh(); }
  void OnEnable() override;
  void OnDisable() override { watch.clear(); }
  void Refresh();
  bool Showing() const;

 private:
  std::vector<Subscription> watch;
};

}  // namespace ev
