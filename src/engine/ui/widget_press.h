// Pressing a control by the path of node names from a scene root ("Canvas/HUD/ClaimButton"),
// exactly as a click on it would: nothing happens when it is hidden or a CanvasGroup stops the
// pointer from reaching it; its touch-down fires; a Button clicks, a Toggle flips and a
// TextField takes the keyboard only while interactable. Scripts use it as {"press": "Canvas/HUD/ClaimButton"}.
#pragma once
#include <string>

namespace ev {

class Scene;

struct WidgetPress {
  enum class Results { CLICKED, NOT_FOUND, NO_CONTROL, HIDDEN, BLOCKED, NOT_INTERACTABLE };
  static Results Press(Scene& scene, const std::string& path);
  static const char* ResultName(Results r);
};

}  // namespace ev
