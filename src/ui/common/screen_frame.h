// The frame every full screen shares: a panel above the main menu bar, a backdrop that takes
// the pointer (nothing behind it is pressed), a header with the title and a back button that
// returns to the screen it was opened from (else the game HUD), and the back key bound to that
// button. Screens that tabs switch among sideways stay out of that history (history false).
#pragma once
#include <string>

namespace ev {

class Scene;
class Node;
class Panel;
class Text;
class Button;
class UIGoBack;

struct ScreenFrame {
  static constexpr float kHeaderHeight = 150;
  Panel* panel = nullptr;
  Node* root = nullptr;
  Text* title = nullptr;
  Button* back = nullptr;  // "Header/BackButton"
  UIGoBack* goBack = nullptr;

  static ScreenFrame Make(Scene& scene, Node* parent, const std::string& panelName, const std::string& title,
                          bool history = true);
};

}  // namespace ev
