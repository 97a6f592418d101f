/*
 * Checks research screens in two layers. The placement tests feed sizes and display formats to a
 * function and compare positions, widths and list height, with no scene involved. The screen tests
 * build a whole panel from assets, then buy levels, raise stored levels and prestige, reading the
 * result back from the widgets. A change to the ledger reaches the widgets either through an
 * update sent by AddResource or when the panel is shown again, so tests that use SetResource show
 * the panel or open its menu before they look.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "economy/economy_fixture.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"
#include "research/prestige.h"
#include "research/progress_reset.h"
#include "research/research_assets.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/common/ui_build.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/currency/ui_prestige_info.h"
#include "ui/panel_manager.h"
#include "ui/research/research_screens.h"
#include "ui/research/ui_research_button.h"
#include "ui/research/ui_research_panel.h"

namespace ev {
namespace {

using F = SkillObject::DisplayFormats;

ResearchPlacement::Params Params(int perRow = 3, Vec2 gap = {5, 10}, float top = 0, float extra = 0) {
  ResearchPlacement::Params p;
  p.MaxItemsPerRow = perRow;
  p.SpaceBetweenButtons = gap;
  p.ExtraTopSpace = top;
  p.ExtraRectSize = extra;
  return p;
}

TEST(ResearchPlacement, EmptyListIsTopSpacePlusFortyPlusExtra) {
  // With no button there is no last height to add, so what remains is 12 + 40 + 30 = 82.
  auto r = ResearchPlacement::Place({}, Params(3, {5, 10}, 12, 30));
  EXPECT_TRUE(r.positions.empty());
  EXPECT_FLOAT_EQ(r.listHeight, 12 + 40 + 30);
}

TEST(ResearchPlacement, FourSharedButtonsMakeARowOfThreeAndARowOfOne) {
  const Vec2 size{100, 200};
  std::vector<ResearchPlacement::Item> items(4, {size, F::SHARED});
  auto r = ResearchPlacement::Place(items, Params());
  ASSERT_EQ(r.positions.size(), 4u);
  // x - (w + gap)/2 with x = 0, 105, 210; the first row at d = 40.
  EXPECT_EQ(r.positions[0], (Vec2{-52.5f, -40}));
  EXPECT_EQ(r.positions[1], (Vec2{52.5f, -40}));
  EXPECT_EQ(r.positions[2], (Vec2{157.5f, -40}));
  EXPECT_EQ(r.positions[3], (Vec2{-52.5f, -250}));  // the row is full: d += h + gap.y
  EXPECT_FLOAT_EQ(r.listHeight, 200 + 250 + 0);     // last height + running offset + extra
}

TEST(ResearchPlacement, SingleFormatsTakeTheirOwnRows) {
  const Vec2 size{100, 50};
  std::vector<ResearchPlacement::Item> items{
      {size, F::SHARED}, {size, F::SINGLE_WIDE}, {size, F::SINGLE_NARROW}, {size, F::SHARED}};
  auto r = ResearchPlacement::Place(items, Params(3, {5, 10}, 10));
  // d starts at 10 + 40 = 50; the shared button leaves n = 1.
  EXPECT_EQ(r.positions[0], (Vec2{-52.5f, -50}));
  // Wide: a row was started, so d += 60 first; width 3 x 100 + 2 x 5.
  EXPECT_EQ(r.positions[1], (Vec2{0, -110}));
  EXPECT_FLOAT_EQ(r.widths[1], 310);
  // Narrow: n = 0 after the wide one, so no extra step; x = -(w + gap).
  EXPECT_EQ(r.positions[2], (Vec2{-105, -170}));
  EXPECT_FLOAT_EQ(r.widths[2], 100);
  // The narrow button closed its row, so the last shared one starts again at the first column, 60
  // further down: 170 + 60 = 230. The list height is its 50 plus that offset, 280.
  EXPECT_EQ(r.positions[3], (Vec2{-52.5f, -230}));
  EXPECT_FLOAT_EQ(r.listHeight, 50 + 230);
}

TEST(ResearchPlacement, RightAlignedModeEndsAfterItsCount) {
  ResearchPlacement::Params p = Params();
  p.RightAlignUpgrades = true;
  p.MaxRightAlignedItems = 2;
  // Four items against a limit of 2: the first two go one per row at d = 27 and 87. The third
  // drops to d = 147 but keeps x = 105, giving 105 - 52.5 = 52.5, and the fourth moves on to 210,
  // giving 157.5.
  std::vector<ResearchPlacement::Item> items(4, {{100, 50}, F::SHARED});
  auto r = ResearchPlacement::Place(items, p);
  // Right-aligned starts at d = 27, one per row at x = w + gap, minus half of that.
  EXPECT_EQ(r.positions[0], (Vec2{52.5f, -27}));
  EXPECT_EQ(r.positions[1], (Vec2{52.5f, -87}));
  EXPECT_TRUE(r.rightAligned[1]);
  // Then shared placement carries on from the mode's x and row count (x = 105, n = 1).
  EXPECT_FALSE(r.rightAligned[2]);
  EXPECT_EQ(r.positions[2], (Vec2{52.5f, -147}));
  EXPECT_EQ(r.positions[3], (Vec2{157.5f, -147}));
}

TEST(ResearchPlacement, RightAlignedWithoutLimitNeverEnds) {
  ResearchPlacement::Params p = Params();
  p.RightAlignUpgrades = true;
  // The limit is left at its default, which sets no end to the mode. Wide items would otherwise be
  // stretched to 3 x 100 + 2 x 5 = 310; here they stay at 100 and step down 60 each, so the fifth
  // is at 27 + 240 = 267.
  std::vector<ResearchPlacement::Item> items(5, {{100, 50}, F::SINGLE_WIDE});
  auto r = ResearchPlacement::Place(items, p);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(r.rightAligned[i]);
    EXPECT_FLOAT_EQ(r.widths[i], 100);  // the format is not applied in this mode
  }
  EXPECT_FLOAT_EQ(r.positions[4].y, -(27 + 4 * 60));
}

// Stands in for zones and waves during a Strength prestige.
class NoReset : public IProgressReset {
 public:
  // Registers itself for as long as it lives. Clearing the pointer on destruction keeps the global
  // from pointing into a finished test.
  NoReset() { ProgressReset::Set(this); }
  ~NoReset() override { ProgressReset::Set(nullptr); }
  void LoadArea(int) override {}
  void SetWave(int, int) override {}
};

// A set and non-empty environment variable wins over the directory built in at compile time. A
// file that cannot be opened gives an empty string and no error here, so the trouble shows up
// where the text is used.
std::string ReadData(const std::string& relative) {
  const char* env = std::getenv("EMBERVAULT_DATA_DIR");
  std::ifstream in(std::string(env && *env ? env : EMBERVAULT_SOURCE_DATA_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// S_D can be bought once and needs prestige level 1, which makes it both the locked and the maxed
// case. S_E asks for three currencies, one more than its button can display. SKT_Empty has no
// nodes here.
constexpr const char* kExtraNodes = R"([
  {"kind": "ResourceType", "name": "RT_Ore", "Name": "Ore"},
  {"kind": "SkillObject", "name": "S_D", "ID": "S_D", "Type": "SKT_Strength", "MaxLevel": 1,
   "RequiredSkillPrestigeLevel": 1, "Stats": [{"Type": "ST_Hp", "Value": 1}],
   "ResourceCost": [{"Type": "RT_Gold", "Amount": 1}]},
  {"kind": "SkillObject", "name": "S_E", "ID": "S_E", "Type": "SKT_Strength", "MaxLevel": 3,
   "Stats": [{"Type": "ST_Hp", "Value": 1}],
   "ResourceCost": [{"Type": "RT_Gold", "Amount": 1}, {"Type": "RT_Gems", "Amount": 1}, {"Type": "RT_Ore", "Amount": 1}]},
  {"kind": "SkillType", "name": "SKT_Empty", "Name": "Empty", "RT_EXP": "RT_EXP_M", "RT_Level": "RT_Lv_M",
   "RT_PrestigeLevel": "RT_Pr_M"}
])";

class ResearchScreenTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    std::string assets = test::kResearchAssets;
    AddAssets(assets);
    AddAssets(kExtraNodes);
    // Has to follow both AddAssets calls, since it touches just the nodes loaded so far, and
    // precede Open, which builds buttons from the template read on the next line.
    for (auto* n : Assets().All<SkillObject>()) n->ButtonTemplate = "P_ResearchButton";
    AddAssets(ReadData("ui/screens/research_button.json"));
    MakeLedger();
    MakeResearch();
    canvas = Canvas::Create(GetScene(), "Canvas");
    canvas->GetNode().AddComponent<PanelManager>();
    strength = Open("SKT_Strength", "[Panel] Research - Strength");
  }
  // Builds the screen, lets it start for one step and then shows it; needs the canvas and the
  // panel manager to exist. The 8 and 20 set here return in the expected list heights. Rewards are
  // filled in for the Strength track alone, before the step.
  UIResearchPanel* Open(const std::string& track, const std::string& panelName) {
    ResearchScreen settings;
    settings.PanelName = panelName;
    settings.Type = Track(track);
    settings.Layout.ExtraTopSpace = 8;
    settings.Layout.ExtraRectSize = 20;
    UIResearchPanel* s = ResearchScreens::Create(GetScene(), &canvas->GetNode(), settings);
    s->Rewards = track == "SKT_Strength" ? Assets().Get<PrestigeTrack>("PT_S") : nullptr;
    Step();
    PanelManager::Ins()->ShowPanel(s->GetComponent<Panel>());
    return s;
  }
  UIResearchButton* B(const std::string& id) { return strength->FindButton(Skill(id)); }
  WidgetPress::Results Press(const std::string& id) {
    return WidgetPress::Press(GetScene(), "Canvas/[Panel] Research - Strength/List/Content/" + id);
  }
  // Takes the stored level, one below the level shown, and empties the experience so that none
  // carries over. It does not show the panel again; the caller has to do that.
  void ReachLevel(int storedLevel) {
    ledger->SetResource(Track("SKT_Strength")->RT_EXP, 0);
    ledger->SetResource(Track("SKT_Strength")->RT_Level, storedLevel);
  }
  Canvas* canvas = nullptr;
  UIResearchPanel* strength = nullptr;
  NoReset reset;
};

TEST_F(ResearchScreenTest, OneButtonPerNodeOfTheTrackInOrderNamedByTheNodeId) {
  // S_A to S_C come with the shared assets, S_D and S_E with kExtraNodes. The reward nodes R_1 and
  // R_2 exist as well but get no button.
  ASSERT_EQ(strength->buttons.size(), 5u);
  const std::vector<std::string> ids{"S_A", "S_B", "S_C", "S_D", "S_E"};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(strength->buttons[i]->mySkill->ID, ids[i]);
    EXPECT_EQ(strength->buttons[i]->GetNode().name, ids[i]);
  }
  // The list is as tall as the placement says: two rows of 450 (gap 10), d from 8 + 40.
  EXPECT_FLOAT_EQ(strength->ListHeight(), 450 + (48 + 460) + 20);
}

TEST_F(ResearchScreenTest, BuyingALevelTakesThePriceAndRaisesIt) {
  UIResearchButton* a = B("S_A");
  EXPECT_EQ(a->LevelText()->text, "0/10");
  EXPECT_EQ(Press("S_A"), WidgetPress::Results::NOT_INTERACTABLE);  // no gold yet
  EXPECT_FLOAT_EQ(a->ButtonText()->color.r, 1.0f);  // the template's red
  EXPECT_LT(a->ButtonText()->color.g, 0.5f);
  ledger->AddResource(R("RT_Gold"), 100, true, false, false);  // the update refreshes the button
  EXPECT_TRUE(a->GetButton()->interactable);
  EXPECT_EQ(Press("S_A"), WidgetPress::Results::CLICKED);
  EXPECT_EQ(Skill("S_A")->Level, 1);
  // The first level costs 10 of the 100 gold; the second is priced 10 x 2 = 20, and the button
  // must already display that.
  EXPECT_DOUBLE_EQ(Amount("RT_Gold"), 90);
  EXPECT_EQ(a->LevelText()->text, "1/10");
  ASSERT_EQ(a->nextCost.size(), 1u);
  EXPECT_DOUBLE_EQ(a->nextCost[0].Amount, 20);  // 10 per level
  auto* shown = a->Costs()->CurrencyInfos[0].Get();
  EXPECT_DOUBLE_EQ(shown->ShownAmount(), 20);
}

TEST_F(ResearchScreenTest, NextNodesShowTheirLockTextsAndUnlockWhenThePreviousIsBought) {
  // Visibility 1 goes with the locked group and its text, 2 with the unlocked group; the two
  // groups swap.
  EXPECT_EQ(B("S_B")->LastVisibility(), 1);
  EXPECT_EQ(B("S_B")->UnlockText()->text, "Get level 1 in previous upgrade to unlock!");
  EXPECT_EQ(B("S_C")->LastVisibility(), 1);
  EXPECT_EQ(B("S_C")->UnlockText()->text, "Level 5 to unlock!");
  EXPECT_TRUE(GetScene().Find("Canvas/[Panel] Research - Strength/List/Content/S_B/LockedGroup")->ActiveSelf());
  EXPECT_FALSE(GetScene().Find("Canvas/[Panel] Research - Strength/List/Content/S_B/UnlockedGroup")->ActiveSelf());
  ledger->AddResource(R("RT_Gold"), 100, true, false, false);
  // Buying S_A is enough to unlock S_B: no panel is shown again, so the purchase itself has to
  // refresh the other buttons.
  Press("S_A");
  EXPECT_EQ(B("S_B")->LastVisibility(), 2);
  EXPECT_TRUE(Skill("S_B")->IsAvailable);
  EXPECT_TRUE(GetScene().Find("Canvas/[Panel] Research - Strength/List/Content/S_B/UnlockedGroup")->ActiveSelf());
  // The requirement line marks what is missing in red.
  EXPECT_EQ(B("S_C")->RequirementText()->text, "<color=red>S:5</color> | <color=black>P: 0</color>");
  ReachLevel(4);  // shown as level 5; the screen notices when it is shown again
  PanelManager::Ins()->ShowPanel(strength->GetComponent<Panel>());
  EXPECT_EQ(B("S_C")->RequirementText()->text, "<color=black>S:5</color> | <color=black>P: 0</color>");
  EXPECT_EQ(B("S_C")->LastVisibility(), 2);
}

TEST_F(ResearchScreenTest, MissingRequirementShowsTheTracksLockIcon) {
  Track("SKT_Strength")->LockedIconPrestige = "lock_p";
  Track("SKT_Strength")->LockedIconLevel = "lock_l";
  // The icons were set after the buttons were built, so a refresh is needed to pick them up. It
  // also makes gold plentiful, which leaves the missing requirement as the reason S_D cannot be
  // pressed.
  ledger->AddResource(R("RT_Gold"), 100, true, false, false);
  EXPECT_TRUE(B("S_D")->LockIcon()->GetNode().ActiveSelf());
  EXPECT_EQ(B("S_D")->LockIcon()->spriteId, "lock_p");
  EXPECT_FALSE(B("S_D")->GetButton()->interactable);
  EXPECT_EQ(B("S_C")->LockIcon()->spriteId, "lock_l");
  EXPECT_FALSE(B("S_A")->LockIcon()->GetNode().ActiveSelf());
}

TEST_F(ResearchScreenTest, MaxedStaysWhenTheRequirementsAreNoLongerMet) {
  ledger->AddResource(R("RT_Gold"), 100, true, false, false);
  ledger->SetResource(R("RT_Pr_S"), 1);
  PanelManager::Ins()->ShowPanel(strength->GetComponent<Panel>());
  EXPECT_EQ(Press("S_D"), WidgetPress::Results::CLICKED);
  UIResearchButton* d = B("S_D");
  EXPECT_EQ(d->ButtonText()->text, "MAXED");
  EXPECT_EQ(d->LevelText()->text, "MAXED");
  EXPECT_TRUE(d->MaxedMarker()->ActiveSelf());
  EXPECT_FALSE(d->CostShown());
  // Taking the prestige level back would lock S_D, but the maxed state wins: the text stays MAXED
  // in white, no lock icon returns and the button stays dead.
  ledger->SetResource(R("RT_Pr_S"), 0);  // the prestige requirement is gone again
  PanelManager::Ins()->ShowPanel(strength->GetComponent<Panel>());
  EXPECT_EQ(d->ButtonText()->text, "MAXED");
  EXPECT_EQ(d->ButtonText()->color, Color::White());
  EXPECT_FALSE(d->GetButton()->interactable);
  EXPECT_FALSE(d->LockIcon()->GetNode().ActiveSelf());
  EXPECT_EQ(Press("S_D"), WidgetPress::Results::NOT_INTERACTABLE);
}

TEST_F(ResearchScreenTest, TwoCostsSpreadTheDisplaysAndThreeOnTwoDisplaysWarnOnce) {
  auto* gridB = B("S_B")->Costs()->GetComponent<GridLayout>();
  EXPECT_EQ(gridB->cellSpacing, (Vec2{30, 10}));
  auto* gridA = B("S_A")->Costs()->GetComponent<GridLayout>();
  EXPECT_EQ(gridA->cellSpacing, (Vec2{0, 0}));

  // SetUp already built this panel, and with it the warning, before the log was captured, so the
  // scene is made again. The assets stay loaded, but canvas and strength point into the old scene
  // and must be replaced.
  DestroyScene();
  LogCapture log;
  MakeLedger();
  MakeResearch();
  canvas = Canvas::Create(GetScene(), "Canvas");
  canvas->GetNode().AddComponent<PanelManager>();
  strength = Open("SKT_Strength", "[Panel] Research - Strength");
  ledger->AddResource(R("RT_Gold"), 5, true, false, false);  // refreshes refill, never warn again
  PanelManager::Ins()->ShowPanel(strength->GetComponent<Panel>());
  EXPECT_EQ(log.Count("object needs more currency icons"), 1);
  UICurrencyGroup* costs = B("S_E")->Costs();
  int shown = 0;
  // Of the three costs two have a display; the third is left out, which is what the warning
  // reports.
  for (auto& info : costs->CurrencyInfos) shown += info->GetNode().ActiveSelf() ? 1 : 0;
  EXPECT_EQ(shown, 2);
}

TEST_F(ResearchScreenTest, TrackWithoutNodesBuildsAnEmptyList) {
  UIResearchPanel* empty = Open("SKT_Empty", "[Panel] Research - Empty");
  EXPECT_TRUE(empty->buttons.empty());
  EXPECT_FLOAT_EQ(empty->ListHeight(), 8 + 40 + 20);
}

TEST_F(ResearchScreenTest, PrestigeMenuLinesAndConfirmation) {
  Text* label = strength->TextPrestigeButton.Get();
  EXPECT_EQ(label->text, "Prestige\nAt lvl 20");
  strength->Prestige();
  EXPECT_TRUE(strength->PrestigeConfirmation->IsOpen());
  EXPECT_FALSE(strength->PrestigeConfirmButton->interactable);  // level 1 of 20
  // ... and it looks it: dimmed, saying the level it waits for.
  EXPECT_EQ(ui::ButtonLabel(strength->PrestigeConfirmButton.Get())->text, "At level 20");
  // Kept by value now, to be compared with the colour the same button has once the prestige is
  // possible.
  const Color dimmed = strength->PrestigeConfirmButton->GetComponent<Image>()->color;
  Node* body = GetScene().Find("Canvas/[Panel] Research - Strength/PrestigeMenu/Card/Body");
  ASSERT_NE(body, nullptr);
  EXPECT_NE(body->GetComponent<Text>()->text.find("gold, wave and zone"), std::string::npos)
      << "the menu says what a Strength prestige resets";
  const SkillObject* r1 = Skill("R_1");
  ASSERT_EQ(strength->PrestigeGains.size(), 3u);
  EXPECT_EQ(strength->PrestigeGains[0].Info->text, Stat::FormatStatValue(r1->Stats[0]) + " Damage");
  EXPECT_EQ(strength->PrestigeGains[0].Icon->spriteId, "icon_dmg");
  EXPECT_TRUE(strength->PrestigeGains[0].Icon->GetNode().ActiveSelf());
  EXPECT_EQ(strength->PrestigeGains[1].Info->text, Stat::FormatStatValue(r1->Stats[1]) + " Speed");
  EXPECT_FALSE(strength->PrestigeGains[1].Icon->GetNode().ActiveSelf());  // Speed has no icon
  EXPECT_EQ(strength->PrestigeGains[2].Info->text, "");
  ASSERT_EQ(strength->PrestigeInfoLabels.size(), 3u);
  // The labels are filled from the front, and those without an entry are hidden instead of
  // blanked.
  EXPECT_EQ(strength->PrestigeInfoLabels[0]->Label()->text, "Unlocks S_C");
  EXPECT_EQ(strength->PrestigeInfoLabels[1]->Label()->text, "+5 levels for S_A");
  EXPECT_FALSE(strength->PrestigeInfoLabels[2]->GetNode().ActiveSelf());

  strength->ConfirmPrestige();  // not possible: only closes
  EXPECT_FALSE(strength->PrestigeConfirmation->IsOpen());
  EXPECT_EQ(Track("SKT_Strength")->PrestigeLevel(), 0);

  // Stored 19 reads as level 20, the level the button asks for. Opening the menu again works out
  // whether confirming is allowed.
  ReachLevel(19);
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Research - Strength/Progress/PrestigeButton"),
            WidgetPress::Results::CLICKED);
  EXPECT_TRUE(strength->PrestigeConfirmButton->interactable);
  EXPECT_EQ(ui::ButtonLabel(strength->PrestigeConfirmButton.Get())->text, "Prestige!");
  const Color ready = strength->PrestigeConfirmButton->GetComponent<Image>()->color;
  EXPECT_NE(ready.r, dimmed.r) << "no longer dimmed";
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Research - Strength/PrestigeMenu/Card/ConfirmButton"),
            WidgetPress::Results::CLICKED);
  EXPECT_EQ(Track("SKT_Strength")->PrestigeLevel(), 1);
  EXPECT_EQ(Skill("R_1")->Level, 1);
  EXPECT_FALSE(strength->PrestigeConfirmation->IsOpen());
  EXPECT_EQ(label->text, "Prestige\nAt lvl 30");
  EXPECT_TRUE(strength->PrestigeNotice->GetNode().ActiveSelf());

  // At prestige level 1 the reward replaces the earlier one, and nothing new unlocks.
  strength->Prestige();
  const SkillObject* r2 = Skill("R_2");
  EXPECT_EQ(strength->PrestigeGains[0].Info->text,
            Stat::FormatStatValue(r1->Stats[0]) + " > " + Stat::FormatStatValue(r2->Stats[0]) + " Damage");
  EXPECT_EQ(strength->PrestigeInfoLabels[0]->Label()->text, "No unlocks");
  EXPECT_FALSE(strength->PrestigeInfoLabels[0]->Icon()->GetNode().ActiveSelf());
  EXPECT_FALSE(strength->PrestigeInfoLabels[1]->GetNode().ActiveSelf());
}

TEST_F(ResearchScreenTest, ShowingTheScreenClosesThePrestigeMenu) {
  // The menu has to be open here, or the check below would pass without the screen closing it.
  strength->Prestige();
  PanelManager::Ins()->ShowPanel(strength->GetComponent<Panel>());
  EXPECT_FALSE(strength->PrestigeConfirmation->IsOpen());
}

}  // namespace
}  // namespace ev
