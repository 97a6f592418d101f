// One research track's screen: its nodes as research buttons laid out by format, the title,
// and the track's prestige controls (button, label and the confirmation menu with its gain
// and unlock lines).
//
// Placement: positions are local to the button anchor, x to the right and the offset d
// downward (a button sits at (x, -d)); see ResearchPlacement::Place.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"
#include "research/skill_object.h"
#include "ui/panel.h"

namespace ev {

class SkillType;
class PrestigeTrack;
class UIResearchButton;
class UIPrestigeInfo;
class Text;
class Image;
class Button;
class Widget;

struct ResearchPlacement {
  struct Params {
    int MaxItemsPerRow = 3;
    Vec2 SpaceBetweenButtons{5, 10};
    float ExtraTopSpace = 0;
    float ExtraRectSize = 0;
    bool RightAlignUpgrades = false;
    int MaxRightAlignedItems = -1;
  };
  struct Item {
    Vec2 size;
    SkillObject::DisplayFormats format = SkillObject::DisplayFormats::SHARED;
  };
  struct Result {
    std::vector<Vec2> positions;  // (x, -d) per item
    std::vector<float> widths;    // SINGLE_WIDE buttons are widened to the row
    std::vector<bool> rightAligned;
    float listHeight = 0;
  };
  static Result Place(const std::vector<Item>& items, const Params& p);
};

struct PrestigeGainInfo {
  Ref<Image> Icon;
  Ref<Text> Info;
};

class UIResearchPanel : public Component, public IPanelView {
 public:
  SkillType* Type = nullptr;
  Ref<Text> TextTitle;
  std::string CustomTitle;
  Ref<Widget> ResearchButtonAnchor;
  ResearchPlacement::Params Layout;
  Event<> OnPanelShown;
  std::vector<UIResearchButton*> buttons;

  // Prestige controls.
  Ref<Button> ButtonPrestige;
  Ref<Text> TextPrestigeButton;
  std::string ButtonSpriteAvailable, ButtonSpriteUnavailable;
  Color ButtonColorAvailable{1.0f, 0.56f, 0.2f, 1}, ButtonColorUnavailable{0.35f, 0.31f, 0.33f, 1};
  Ref<Panel> PrestigeConfirmation;
  Ref<Button> PrestigeConfirmButton;
  std::vector<PrestigeGainInfo> PrestigeGains;
  std::vector<Ref<UIPrestigeInfo>> PrestigeInfoLabels;
  const PrestigeTrack* Rewards = nullptr;
  // A line on the screen that announces a finished prestige and fades away.
  Ref<UIPrestigeInfo> PrestigeNotice;

  // Builds the buttons (once); called at Start, or earlier by whoever needs them.
  void Build();
  bool Built() const { return built; }
  UIResearchButton* FindButton(const SkillObject* node) const;
  // Re-checks the visibility of the node's button.
  void RefreshButton(const SkillObject* node);
  void CheckAllVisibility();
  float ListHeight() const { return listHeight; }

  // Prestige (the label, the menu and the confirmation).
  void UpdateInfo();
  void Prestige();
  void ConfirmPrestige();
  void ClosePrestigeMenu();

  void ShowPanel() override;
  void Start() override;

 private:
  bool built = false;
  float listHeight = 0;
};

}  // namespace ev
