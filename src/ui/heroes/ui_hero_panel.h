// The hero screen: one selection button per roster entry (icon and equipped mark), and for
// the selected hero its model (from the hero model view, with the padlock over a locked hero
// and the tier-up burst when the shown hero gains a tier), logo, flavour text, info box, total tokens and token
// bar; unlocked heroes are equipped and unequipped here ("Unequip" is disabled for the last
// equipped hero), locked ones show their unlock cost and a button to where tokens come from.
//
// Node paths under "[Panel] Heroes": Roster/<hero id>, Detail/EquipButton,
// Detail/UnlockButton, Header/BackButton.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace ev {

class Button;
class HeroInfo;

class UIHeroPanel : public Component, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Heroes";

  struct SelectionButton {
    std::string HeroID;
    Ref<Button> Button_;
    Ref<Image> Icon, EquippedMark, Frame;
  };
  std::vector<SelectionButton> SelectionButtons;
  std::string SelectedID = "exemplar";

  Ref<Image> Model, Padlock, TierUpEffect, Logo, BarFill;
  Ref<Text> TextName, TextTier, TextFlavor, TextTokens, TextBar, TextBarTier, TextCost;
  Ref<Text> TextGlobalBonus, TextStatBonus, TextExcessBonus;
  Ref<Node> TokenBar, CostRow;
  Ref<Button> EquipButton, UnlockButton;

  static UIHeroPanel* Create(Scene& scene, Node* parent);

  // First showing: every hero's tier is recalculated and the first button's hero selected.
  void Build();
  void Select(const std::string& id);
  void Refresh();
  void PressEquip();
  void PressUnlock();
  // The panel the unlock button opens for a hero.
  static std::string UnlockPanelFor(const std::string& heroID);

  void ShowPanel() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void RefreshMarks();
  void ShowModel(const std::string& id, bool unlocked);
  bool built = false;
  // The hero the model view last showed here: a change of tier or lock on the same hero
  // plays its effect, a new selection does not.
  std::string modelHero;
  int modelTier = 0;
  bool modelLocked = false;
  std::vector<Subscription> heroEvents;
};

}  // namespace ev
