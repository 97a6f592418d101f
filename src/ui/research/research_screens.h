// The research screens of the game scene, one panel per authored "ResearchScreen" asset:
// the track, the panel's name, title and the list's layout numbers. Each screen has a header
// with a back button, tabs to the other research screens, the track's experience bar and
// prestige button, the currencies its research costs, the scrolling list of research buttons
// and the prestige menu.
//
// Node paths under a panel: Header/BackButton, Tabs/<track name>Tab, Progress/PrestigeButton,
// List/Content/<node id>, PrestigeMenu/Card/{ConfirmButton, CloseButton}.
#pragma once
#include <string>

#include "engine/asset_database.h"
#include "ui/research/ui_research_panel.h"

namespace ev {

class ResearchScreen : public Asset {
 public:
  std::string PanelName;  // "[Panel] Research - Strength"
  SkillType* Type = nullptr;
  std::string CustomTitle;
  std::string TabLabel;
  ResearchPlacement::Params Layout;
  std::string ButtonSpriteAvailable, ButtonSpriteUnavailable;
  // Screens of one group link to each other by tabs; a screen alone in its group has none.
  std::string TabGroup = "research";
  // The track's experience bar and prestige button (a track without levels hides them).
  bool ShowProgress = true;
  void Load(const json& fields, AssetDatabase& db) override;
};

struct ResearchScreens {
  static UIResearchPanel* Create(Scene& scene, Node* parent, const ResearchScreen& settings);
  // Tabs to every screen of the list, on every screen of the list.
  static void LinkTabs(const std::vector<UIResearchPanel*>& screens);
};

}  // namespace ev
