/*
 * Runs the hero screen, its texts and the zone screen on a small set of assets written out below,
 * so that each expected number can be worked out by hand. The fixture builds a ledger, the hero
 * and zone managers and a canvas with a panel manager; a test then creates the screen it needs,
 * changes holdings in the ledger and reads the widgets. Token amounts become hero tiers when the
 * tier is recalculated, which the Tokens helper does directly and showing the hero screen does by
 * itself. The current zone and the tournament hooks are static, so they outlive a test and are put
 * back after each one.
 */
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "run/run_links.h"
#include "run/ui_area_panel.h"
#include "ui/common/ui_build.h"
#include "ui/heroes/hero_screen_texts.h"
#include "ui/heroes/ui_hero_panel.h"
#include "ui/overlays/ui_entity_camera_renderer.h"
#include "ui/panel_manager.h"
#include "ui/zones/ui_zone_screen.h"

namespace ev {
namespace {

// The tests' numbers come from here. H_TWO unlocks at 5 tokens and TokenEXPList adds 10, 20 and
// 40, so its tiers 0 to 3 begin at 5, 15, 35 and 75 tokens; a change to either moves the expected
// bars, texts and models. The exemplar is the default hero and counts as owned without tokens.
// Z_Arena is left out of the AreaManager's list, and the tournament test adds it itself.
constexpr const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Wave", "Name": "Highest Wave"},
  {"kind": "ResourceType", "name": "RT_Silver", "Name": "Silver"},
  {"kind": "ResourceTypeHeroToken", "name": "RT_TokEx", "Name": "Exemplar Tokens", "HeroID": "exemplar"},
  {"kind": "ResourceTypeHeroToken", "name": "RT_TokTwo", "Name": "Two Tokens", "HeroID": "H_TWO"},
  {"kind": "ResourceTypeHeroToken", "name": "RT_TokShark", "Name": "Shark Tokens", "HeroID": "rocketshark"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold"},
  {"kind": "SkillManagerSettings", "name": "SkillManager"},
  {"kind": "StatType", "name": "ST_Dmg", "Name": "Damage"},
  {"kind": "StatType", "name": "ST_Hp", "Name": "Health"},
  {"kind": "SkillObject", "name": "P_T0", "ID": "P_T0", "MaxLevel": 1,
   "Stats": [{"Type": "ST_Dmg", "ValueType": "PERCENTAGE", "Value": 0.05}, {"Type": "ST_Hp", "Value": 3}]},
  {"kind": "SkillObject", "name": "P_T1", "ID": "P_T1", "MaxLevel": 1,
   "Stats": [{"Type": "ST_Dmg", "ValueType": "PERCENTAGE", "Value": 0.1}]},
  {"kind": "Prefab", "name": "HT_Ex", "components": [{"type": "Hero", "ID": "exemplar", "Name": "Exemplar",
    "MaxTier": -1, "TierStatScaling": 0.2}]},
  {"kind": "Prefab", "name": "HT_Two", "components": [{"type": "Hero", "ID": "H_TWO", "Name": "Two",
    "MaxTier": -1, "TierStatScaling": 0.25}]},
  {"kind": "Prefab", "name": "HT_Shark", "components": [{"type": "Hero", "ID": "rocketshark", "Name": "Shark"}]},
  {"kind": "HeroInfo", "name": "HI_Ex", "HeroModelCombos": [{"Template": "HT_Ex", "Model": "m_ex"}],
   "RT_HeroToken": "RT_TokEx", "UnlockCost": 10},
  {"kind": "HeroInfo", "name": "HI_Two", "HeroModelCombos": [{"Template": "HT_Two", "Model": "m_two"},
                                                              {"Template": "HT_Two", "Model": "m_two_up"}],
   "RT_HeroToken": "RT_TokTwo", "UnlockCost": 5, "FlavorText": "Second in line.",
   "PermaSkillsOnUnlock": [{"SkillsToUnlock": ["P_T0"]}, {"SkillsToUnlock": ["P_T1"], "SkillsToRemove": ["P_T0"]}]},
  {"kind": "HeroInfo", "name": "HI_Shark", "HeroModelCombos": [{"Template": "HT_Shark", "Model": "m_s"}],
   "RT_HeroToken": "RT_TokShark", "UnlockCost": 50},
  {"kind": "Prefab", "name": "P_HeroManager", "components": [{"type": "HeroManager",
    "AvailableHeroes": ["HI_Ex", "HI_Two", "HI_Shark"], "MaxHeroes": 2, "DefaultHeroes": ["exemplar"],
    "TokenEXPList": [10, 20, 40]}]},
  {"kind": "HeroesAreaInfo", "name": "Z0", "Name": "First", "Description": "Where it starts.", "Icon": "z0"},
  {"kind": "HeroesAreaInfo", "name": "Z1", "Name": "Second", "Icon": "z1",
   "Requirements": [{"Type": "RT_Wave", "Amount": 0}, {"Type": "RT_Silver", "Amount": 50}]},
  {"kind": "AnimationSet", "name": "AS_Padlock", "defaultState": "padlock_idle", "states": [
    {"name": "padlock_idle", "loop": true, "length": 2, "keys": [{"t": 0, "rotation": 0}]},
    {"name": "padlock_explode", "loop": false, "length": 0.6, "next": "padlock_gone",
     "keys": [{"t": 0, "alpha": 1}, {"t": 0.6, "alpha": 0}]},
    {"name": "padlock_gone", "loop": true, "length": 1, "keys": [{"t": 0, "alpha": 0}]}]},
  {"kind": "AnimationSet", "name": "AS_TierUp", "defaultState": "tierup_gone", "states": [
    {"name": "tierup", "loop": false, "length": 1, "next": "tierup_gone",
     "keys": [{"t": 0, "alpha": 0}, {"t": 0.3, "alpha": 1}, {"t": 1, "alpha": 0}]},
    {"name": "tierup_gone", "loop": true, "length": 1, "keys": [{"t": 0, "alpha": 0}]}]},
  {"kind": "HeroesAreaInfo", "name": "Z_Arena", "Name": "Arena", "Icon": "za"},
  {"kind": "Prefab", "name": "P_AreaManager", "components": [{"type": "AreaManager", "Areas": ["Z0", "Z1"]}]}
])";

// Holds what both screens need but creates neither, since each test makes its own under the canvas
// node. Assets have to be added before the prefabs are looked up by name and instantiated.
class HeroZoneTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(kAssets);
    AreaManager::CurrentAreaIndex = 0;
    MakeLedger();
    MakeResearch();
    heroes = GetScene().Instantiate(*Assets().Get<Prefab>("P_HeroManager"))->GetComponent<HeroManager>();
    zones = GetScene().Instantiate(*Assets().Get<Prefab>("P_AreaManager"))->GetComponent<AreaManager>();
    canvas = Canvas::Create(GetScene(), "Canvas");
    canvas->GetNode().AddComponent<PanelManager>();
    Step();
  }
  // The provider set by the tournament test captures a local variable of that test by reference.
  // That variable is gone by now, so the provider has to be dropped before anything can call it
  // again. The zone index and tournament zone would otherwise carry over into the next test.
  void TearDown() override {
    AreaManager::CurrentAreaIndex = 0;
    RunLinks::SetTournamentZone(-1);
    RunLinks::SetTournamentProvider(nullptr);
    EconomyFixture::TearDown();
  }
  // Sets the amount rather than adding to it, then recalculates the hero's tier without going
  // through any screen. Use it for the tokens of H_TWO and the exemplar only: any other resource
  // name recalculates the exemplar.
  void Tokens(const std::string& resource, double n) {
    ledger->SetResource(R(resource), n);
    heroes->CalculateHeroTier(resource == "RT_TokTwo" ? "H_TWO" : "exemplar");
  }
  const HeroInfo& Two() { return *heroes->GetInfo("H_TWO"); }
  HeroManager* heroes = nullptr;
  AreaManager* zones = nullptr;
  Canvas* canvas = nullptr;
};

// The cases sit on both sides of each tier's start. At 14 tokens the bar reads 14 - 5 = 9 of 10,
// at 15 it starts again at 0 of 20, and at 74 it reads 74 - 35 = 39 of 40. From 75 on there is no
// next tier, so the bar is full and shows only the surplus, 81 - 75 = 6. Below the unlock cost
// nothing is subtracted, and 4 tokens read 4/10.
TEST_F(HeroZoneTest, TokenBarAcrossTheTiers) {
  struct Case {
    int tokens;
    const char* text;
    const char* tier;
    bool full;
  };
  // Table (10, 20, 40), unlock cost 5: the bar counts within the tier, less the unlock cost.
  // The tier is written in roman numerals like the info box's.
  for (const Case& c : {Case{4, "4/10", "-", false}, Case{5, "0/10", "I", false}, Case{14, "9/10", "I", false},
                        Case{15, "0/20", "II", false}, Case{34, "19/20", "II", false}, Case{35, "0/40", "III", false},
                        Case{74, "39/40", "III", false}, Case{75, "0", "IV", true}, Case{81, "6", "IV", true}}) {
    SCOPED_TRACE(c.tokens);
    Tokens("RT_TokTwo", c.tokens);
    const HeroTokenBarValues v = HeroScreenTexts::TokenBar(*heroes, Two(), heroes->TokensOwned("H_TWO"));
    EXPECT_EQ(v.text, c.text);
    EXPECT_EQ(v.tierLabel, c.tier);
    EXPECT_EQ(v.full, c.full);
  }
}

// A locked hero has two possible scales. This bar measures against the unlock cost of 5, while
// TokenBar measures a locked hero's tokens against the first step of 10.
TEST_F(HeroZoneTest, RewardBarRunsToTheUnlockCostWhileLocked) {
  Tokens("RT_TokTwo", 3);
  const HeroTokenBarValues v = HeroScreenTexts::RewardBar(*heroes, Two(), 3);
  EXPECT_EQ(v.text, "3/5");
  EXPECT_DOUBLE_EQ(v.max, 5);
}

// The exemplar has an unlock cost of 10 but is owned from the start, so taking the cost off its 0
// tokens would give -10. The bar has to stop at 0 and still show the first tier.
TEST_F(HeroZoneTest, DefaultHeroWithoutTokensShowsNoNegativeProgress) {
  const HeroTokenBarValues v = HeroScreenTexts::TokenBar(*heroes, *heroes->GetInfo("exemplar"), 0);
  EXPECT_EQ(v.text, "0/10");
  EXPECT_EQ(v.tierLabel, "I");
}

TEST_F(HeroZoneTest, InfoBoxTextsAtUnlockAndAtTheTop) {
  Tokens("RT_TokTwo", 2);
  HeroInfoBoxTexts locked = HeroScreenTexts::InfoBox(*heroes, Two());
  EXPECT_EQ(locked.name, "Two");
  EXPECT_EQ(locked.tier, "-");

  Tokens("RT_TokTwo", 5);  // unlocked at tier 0
  // The expected text is put together from the same assets and the same FormatStatValue as the
  // box, so this test pins down the wording, order and colours, not the number format.
  const Stat& a = Assets().Get<SkillObject>("P_T0")->Stats[0];
  const Stat& b = Assets().Get<SkillObject>("P_T0")->Stats[1];
  const Stat& next = Assets().Get<SkillObject>("P_T1")->Stats[0];
  HeroInfoBoxTexts box = HeroScreenTexts::InfoBox(*heroes, Two());
  EXPECT_EQ(box.tier, "Tier I");
  // At tier 0 the granted skill is P_T0, with its two stats in yellow. The grey part previews the
  // next entry, P_T1, whose only stat is damage.
  EXPECT_EQ(box.globalBonus, "Global Unlock Bonus:<color=yellow>\n" + Stat::FormatStatValue(a) + " Damage\n" +
                                 Stat::FormatStatValue(b) + " Health</color>\nNext Tier Up:<color=grey>\n" +
                                 Stat::FormatStatValue(next) + " Damage</color>");
  // The bonus is the tier times TierStatScaling. Tier 0 gives 0 x 0.25, written as "-", and the
  // next tier 1 x 0.25 = 25%.
  EXPECT_EQ(box.statBonus,
            "Stat Bonuses:\n-\nNext Tier:<color=grey>\n+25%  Base Damage, Max Health, Health Regen</color>");
  EXPECT_EQ(box.excessBonus, "Excess Token Bonus:");

  Tokens("RT_TokTwo", 81);  // tier 3, the highest; 6 tokens beyond the last threshold
  box = HeroScreenTexts::InfoBox(*heroes, Two());
  EXPECT_EQ(box.tier, "Tier IV");
  EXPECT_EQ(box.globalBonus, "Global Unlock Bonus:");  // no entry for tier 3
  // Tier 3 gives 3 x 0.25 = 75%, and with no tier above it the "Next Tier" part is left out.
  EXPECT_EQ(box.statBonus, "Stat Bonuses:<color=yellow>\n+75%  Base Damage, Max Health, Health Regen</color>");
  // The surplus is 81 - 75 = 6 tokens, and each adds one percent to the three base stats.
  EXPECT_EQ(box.excessBonus,
            "Excess Token Bonus:<color=yellow>\n+6%  Base Damage\n+6%  Max Health\n+6%  Health Regen</color>");
}

TEST_F(HeroZoneTest, HeroScreenEquipsUnequipsAndSendsLockedHeroesToTheirTokens) {
  UIHeroPanel* screen = UIHeroPanel::Create(GetScene(), &canvas->GetNode());
  Step();
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
  EXPECT_EQ(screen->SelectedID, "exemplar");
  Text* equipLabel = ui::ButtonLabel(screen->EquipButton.Get());
  EXPECT_EQ(equipLabel->text, "Unequip");
  EXPECT_FALSE(screen->EquipButton->interactable);  // the only hero equipped

  // A locked hero cannot be equipped, so the unlock button takes the place of the equip button and
  // the cost line stands in for the token bar.
  screen->Select("H_TWO");
  EXPECT_FALSE(screen->EquipButton->GetNode().ActiveSelf());
  EXPECT_TRUE(screen->UnlockButton->GetNode().ActiveSelf());
  EXPECT_FALSE(screen->TokenBar->ActiveSelf());
  EXPECT_EQ(screen->TextCost->text, "Tokens to unlock: 0/5");
  // Where a locked hero's tokens come from depends on the hero: the unlock button leads to the
  // chests for H_TWO and to the tournaments for rocketshark.
  EXPECT_EQ(UIHeroPanel::UnlockPanelFor("H_TWO"), "[Panel] Chest Opening");
  EXPECT_EQ(UIHeroPanel::UnlockPanelFor("rocketshark"), "[Panel] Research - Tournaments");

  // Goes straight to the ledger instead of through Tokens, so that the recalculation can only come
  // from showing the panel. MaxHeroes is 2 and only the exemplar is equipped, which leaves a place
  // for the newly unlocked hero.
  ledger->SetResource(R("RT_TokTwo"), 5);
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());  // showing recalculates: unlocked, equipped
  EXPECT_TRUE(heroes->IsHeroEquipped("H_TWO"));
  EXPECT_TRUE(screen->TokenBar->ActiveSelf());
  // The info box and the token bar write the tier the same way.
  for (int tokens : {5, 15, 81}) {
    // The three amounts stand for tiers I, II and IV: just unlocked, one step up, and the top with
    // a surplus.
    ledger->SetResource(R("RT_TokTwo"), tokens);
    PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
    screen->Select("H_TWO");
    EXPECT_EQ(screen->TextBarTier->text, screen->TextTier->text) << tokens << " tokens";
  }
  // With H_TWO equipped as well, the exemplar is no longer the only one, so the same button that
  // was disabled at the start can now take it off.
  screen->Select("exemplar");
  EXPECT_TRUE(screen->EquipButton->interactable);
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Heroes/Detail/EquipButton"), WidgetPress::Results::CLICKED);
  EXPECT_FALSE(heroes->IsHeroEquipped("exemplar"));
  EXPECT_EQ(equipLabel->text, "Equip");
  // Selection button 0 belongs to the exemplar, the first of AvailableHeroes. Its mark must follow
  // both presses without the panel being shown again.
  EXPECT_FALSE(screen->SelectionButtons[0].EquippedMark->GetNode().ActiveSelf());
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Heroes/Detail/EquipButton"), WidgetPress::Results::CLICKED);
  EXPECT_TRUE(heroes->IsHeroEquipped("exemplar"));
  EXPECT_TRUE(screen->SelectionButtons[0].EquippedMark->GetNode().ActiveSelf());
}

TEST_F(HeroZoneTest, HeroScreenShowsTheSelectedModelThePadlockAndTheTierUp) {
  UIEntityCameraRenderer* view = UIEntityCameraRenderer::Create(GetScene(), Vec3{500, 500, 0});
  UIHeroPanel* screen = UIHeroPanel::Create(GetScene(), &canvas->GetNode());
  Step();
  Image* model = screen->Model.Get();
  Image* padlock = screen->Padlock.Get();
  Image* tierUp = screen->TierUpEffect.Get();
  // The alpha has to be part of this check: the end states padlock_gone and tierup_gone in the
  // assets hide their image only by holding alpha at 0, so an enabled image on an active node may
  // still be invisible.
  auto seen = [](const Image* i) {
    return i->Enabled() && i->GetNode().ActiveInHierarchy() && i->GetComponent<Widget>()->pose.alpha > 0.01f;
  };
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
  Step();
  EXPECT_EQ(view->ShownModel(), view->EntityInfos().at("exemplar_0").Get());
  EXPECT_EQ(model->spriteId, "m_ex");
  EXPECT_FALSE(seen(padlock));
  EXPECT_FALSE(seen(tierUp));

  screen->Select("H_TWO");  // locked
  Step();
  EXPECT_EQ(model->spriteId, "m_two");
  EXPECT_TRUE(seen(padlock));
  EXPECT_EQ(padlock->spriteId, "hud_padlock");
  screen->Select("exemplar");
  Step();
  EXPECT_EQ(model->spriteId, "m_ex");
  EXPECT_FALSE(seen(padlock)) << "the padlock belongs to the locked hero only";

  // Tokens arrive while the locked hero is shown: the padlock bursts and is gone.
  screen->Select("H_TWO");
  // The screen is already open and is not shown again, so it has to notice the unlock from its own
  // frames.
  Tokens("RT_TokTwo", 5);
  Step();
  EXPECT_TRUE(seen(padlock));
  EXPECT_TRUE(view->PadlockBursting());
  // padlock_explode lasts 0.6 s, or 36 frames at 1/60 s, and then passes to padlock_gone. Sixty
  // frames are well past that.
  Step(60);
  EXPECT_FALSE(seen(padlock));
  EXPECT_FALSE(seen(tierUp)) << "an unlock is no tier-up";

  // The shown hero tiers up: the burst plays over the next tier's model.
  Tokens("RT_TokTwo", 15);
  // Fifteen tokens are the unlock cost plus the first step, so H_TWO reaches tier 1 and takes its
  // second model. The check falls at about 0.25 s, while the effect is still rising to its full
  // alpha at 0.3 s; 60 more frames take it past its length of 1 s.
  Step(15);
  EXPECT_EQ(model->spriteId, "m_two_up");
  EXPECT_TRUE(seen(tierUp));
  EXPECT_EQ(tierUp->spriteId, "hud_tierup");
  Step(60);
  EXPECT_FALSE(seen(tierUp));
  // Choosing another hero plays nothing.
  screen->Select("exemplar");
  Step(15);
  EXPECT_FALSE(seen(tierUp));
  EXPECT_FALSE(seen(padlock));

  // Another hero chosen while the screen is closed shows from the first frame it is open.
  PanelManager::Ins()->HidePanel(screen->GetComponent<Panel>());
  Step();
  // H_TWO is chosen while the panel is closed and several frames pass before it opens, so a screen
  // that skips its work while closed must catch up on the selection when shown.
  screen->Select("H_TWO");
  Step(5);
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
  Step();
  EXPECT_EQ(model->spriteId, "m_two_up");
}

// Follows one requirement from short to met, then uses the zone and checks that the mark moves.
// The widgets must change while the screen stays open, because it is shown only once.
TEST_F(HeroZoneTest, ZoneRequirementRowsFollowTheHoldings) {
  UIZoneScreen* screen = UIZoneScreen::Create(GetScene(), &canvas->GetNode());
  Step();
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
  // This has to be fatal, since cards 1 and 2 are indexed below.
  ASSERT_GE(screen->Cards.size(), 3u);  // two zones, and a blank card past them
  UIZoneScreen::Card& second = screen->Cards[1];
  // The amount-0 requirement shows no row; the second row carries the silver.
  EXPECT_FALSE(second.Rows[0]->GetNode().Parent()->ActiveSelf());
  // Rows keep the index of their requirement: row 0 is hidden, but the silver does not move up
  // into its place. The text sits on a child, so the row itself is the parent of that node.
  EXPECT_TRUE(second.Rows[1]->GetNode().Parent()->ActiveSelf());
  EXPECT_EQ(second.Rows[1]->text, "<color=#FF5555>Silver: 50</color>");
  EXPECT_FALSE(second.Checks[1]->GetNode().ActiveSelf());
  EXPECT_FALSE(second.Button_->interactable);
  EXPECT_TRUE(screen->Cards[0].CurrentMark->ActiveSelf());
  EXPECT_EQ(screen->Cards[2].Name->text, "");  // past the zone count: blank
  EXPECT_FALSE(screen->Cards[2].Button_->interactable);

  // Exactly 50 is enough for a requirement of 50. The text turns from red to white, the check mark
  // appears and the button opens together.
  ledger->SetResource(R("RT_Silver"), 50);
  StepSeconds(0.6);  // the open screen re-reads the holdings
  EXPECT_EQ(second.Rows[1]->text, "<color=#FFFFFF>Silver: 50</color>");
  EXPECT_TRUE(second.Checks[1]->GetNode().ActiveSelf());
  EXPECT_TRUE(second.Button_->interactable);
  // The card nodes are numbered from 1, so Zone2 is Cards[1] and zone index 1.
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/[Panel] Zones/List/Content/Zone2"), WidgetPress::Results::CLICKED);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 1);
  EXPECT_DOUBLE_EQ(Amount("RT_Silver"), 50);  // requirements are holdings, not a price
  EXPECT_TRUE(second.CurrentMark->ActiveSelf());
  EXPECT_FALSE(screen->Cards[0].CurrentMark->ActiveSelf());
  EXPECT_FALSE(second.Button_->interactable);  // already there
}

// The tournament's zone is a card like the others, closed with its reason outside a
// tournament and open during one.
TEST_F(HeroZoneTest, TournamentZoneCardIsClosedOutsideATournament) {
  // The arena becomes index 2, the number given to SetTournamentZone on the next line; the two
  // must stay in step.
  zones->Areas.push_back(Assets().Get<HeroesAreaInfo>("Z_Arena"));
  RunLinks::SetTournamentZone(2);
  bool playing = false;
  // Captures the flag by reference, so the test can start and end the tournament by setting a
  // variable.
  RunLinks::SetTournamentProvider([&playing] { return playing; });
  // Meets the second zone's requirement, so that if its card were closed too, the tournament rule
  // would be the cause.
  ledger->SetResource(R("RT_Silver"), 50);
  UIZoneScreen* screen = UIZoneScreen::Create(GetScene(), &canvas->GetNode());
  Step();
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
  ASSERT_EQ(screen->Cards.size(), 3u);
  UIZoneScreen::Card& arena = screen->Cards[2];
  EXPECT_EQ(arena.Name->text, "Arena");
  EXPECT_TRUE(arena.Rows[0]->GetNode().Parent()->ActiveSelf());
  EXPECT_EQ(arena.Rows[0]->text, "<color=#FF5555>Only during a tournament</color>");
  EXPECT_FALSE(arena.Checks[0]->GetNode().ActiveSelf());
  EXPECT_FALSE(arena.Button_->interactable);
  EXPECT_TRUE(screen->Cards[1].Button_->interactable) << "only the tournament's zone is closed";
  // Calls the screen directly, past the disabled button, so the refusal has to come from the code
  // behind the button and not just from the widget's state.
  screen->Press(2);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);

  playing = true;
  // Shown again so that the cards are re-read at once instead of after some time on the open
  // screen.
  PanelManager::Ins()->ShowPanel(screen->GetComponent<Panel>());
  EXPECT_FALSE(arena.Rows[0]->GetNode().Parent()->ActiveSelf());  // asks for nothing
  EXPECT_TRUE(arena.Button_->interactable);
  screen->Press(2);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 2);

  // The first zone is never closed, whatever the tournament's zone says.
  RunLinks::SetTournamentZone(0);
  // Zone 0 is now the tournament's zone with no tournament on, the same condition that closed the
  // arena above, yet it must give no reason for being closed.
  playing = false;
  EXPECT_EQ(AreaManager::ClosedReason(0), "");
}

}  // namespace
}  // namespace ev
