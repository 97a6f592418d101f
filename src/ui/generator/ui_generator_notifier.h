// The exclamation mark on the generator button: shown when the generator stops, hidden when
// it starts again.
#pragma once
#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class UIGeneratorNotifier : public Component {
 public:
  Ref<Node> Mark;
  void OnEnable() override;
  void OnDisable() override;
  bool Showing() const;

 private:
  Subscription started, finished;
};

}  // namespace ev
