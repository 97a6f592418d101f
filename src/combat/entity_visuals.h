// Material values an entity's sprites show: the hit flash and the death dissolve. Every
// Sprite under the holder node takes the value; a missing holder or sprite is skipped.
#pragma once

namespace ev {

class Node;

struct EntityVisuals {
  // amount 1 = full white flash, 0 = none (black adds nothing).
  static void SetFlash(Node* holder, float amount);
  // 1 = whole, 0 = dissolved.
  static void SetDissolve(Node* holder, float fade);
  static void SetVisible(Node* holder, bool visible);
};

}  // namespace ev
