// The main menu's button bar. Buttons are shown and hidden by id (tournaments lock the menu
// this way); each button keeps its slot (ButtonIndex) among its siblings. The bar's automatic
// layout runs for one frame after start-up and briefly after each change, so a locked bar
// does not reflow while it is animated or hidden.
#pragma once
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/singleton.h"

namespace ev {

class LayoutGroup;

class UIMainMenu : public Singleton<UIMainMenu> {
 public:
  struct MainMenuButton {
    std::string ButtonID;
    Ref<Node> ButtonObj;
    int32_t ButtonIndex = 0;
  };
  std::vector<MainMenuButton> MenuButtons;
  Ref<LayoutGroup> ButtonGroup;
  // How long the layout keeps running after a change (real seconds).
  static constexpr double kLayoutSeconds = 0.1;

  void AddButton(const std::string& id, Node* button, int32_t index);
  void EnableButton(const std::string& id);
  void DisableButton(const std::string& id);
  void EnableAllButtons();
  void DisableAllButtons();
  // Puts every button object at position ButtonIndex among its siblings.
  void ApplySlotOrder();
  bool IsLayoutRunning() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  MainMenuButton* Find(const std::string& id);
  void RunLayoutBriefly();
  Routine LayoutOnce();
  Routine LayoutFor(double seconds);
  RoutineHandle layoutRoutine;
};

}  // namespace ev
