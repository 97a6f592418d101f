// The zone screen's logic: one button per zone with its icon, name, description and
// requirement rows. A requirement is a holding to show, never a price: entering a zone
// consumes nothing. The widgets that draw this state belong to the interface layer.
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"

namespace ev {

struct UIAreaButton {
  struct RequirementRow {
    bool visible = false;
    bool met = false;  // the check mark
    std::string text;
  };
  int zoneIndex = -1;  // -1: a button past the zone count, left blank
  std::string icon, name, description;
  std::string background;  // SpriteBGActive or SpriteBGInactive
  std::vector<RequirementRow> rows;
  bool interactable = false;
};

class UIAreaPanel : public Component {
 public:
  std::string SpriteBGActive = "zone_button_active";
  std::string SpriteBGInactive = "zone_button_inactive";
  std::string strColorMet = "#FFFFFF";
  std::string strColorUnmet = "#FF5555";
  int ButtonCount = 3;
  int RowsPerButton = 3;
  bool blocked = false;  // DisableAllButtons

  std::vector<UIAreaButton> Buttons;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  // Builds the buttons (icon, name, description) and refreshes their requirements.
  void Build();
  void RefreshRequirements();
  // Loads the button's zone unless it is the current one or the button is disabled.
  bool Press(int buttonIndex);
  void DisableAllButtons() { blocked = true; }
  void EnableAllButtons() { blocked = false; }
};

}  // namespace ev
