/*
 * Drives the shared pay buttons, currency displays, resource text, experience bar and level-up
 * banner from a real ledger and checks that they keep themselves up to date. Each test builds its
 * widgets in code under one canvas, connects their fields by hand and then gives them a cost, item
 * or resource. From there it changes amounts in the ledger and reads back text, colour or whether
 * the button can be pressed. No frames are stepped in the test bodies, so the widgets have to
 * react within the ledger call itself.
 */
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "economy/multi_resource_cost.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "ui/common/ui_build.h"
#include "ui/common/ui_exp_bar.h"
#include "ui/common/ui_pay_buttons.h"
#include "ui/common/ui_resource_display.h"
#include "ui/currency/ui_currency_group.h"
#include "ui/currency/ui_currency_info.h"
#include "research/research_rules.h"

namespace ev {
namespace {

// The order of the options in MC_Rush matters to the tests: 100 gems come first, and the last
// option, 1000 gold with 5 ore, is the one shown when neither can be paid.
constexpr const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems"},
  {"kind": "ResourceType", "name": "RT_Ore", "Name": "Ore"},
  {"kind": "ResourceType", "name": "RT_EXP", "Name": "Strength Experience"},
  {"kind": "ResourceType", "name": "RT_Lv", "Name": "Strength Level"},
  {"kind": "ResourceType", "name": "RT_Pr", "Name": "Strength Prestige"},
  {"kind": "SkillType", "name": "SKT_Strength", "Name": "Strength", "RT_EXP": "RT_EXP", "RT_Level": "RT_Lv",
   "RT_PrestigeLevel": "RT_Pr"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold"},
  {"kind": "SkillManagerSettings", "name": "SkillManager", "SKT_Strength": "SKT_Strength"},
  {"kind": "MultiResourceCost", "name": "MC_Rush", "Costs": [
    {"Cost": [{"Type": "RT_Gems", "Amount": 100}]},
    {"Cost": [{"Type": "RT_Gold", "Amount": 1000}, {"Type": "RT_Ore", "Amount": 5}]}]},
  {"kind": "ResourceTypeHeroToken", "name": "RT_Tok", "Name": "Two Tokens", "HeroID": "H_TWO"},
  {"kind": "Prefab", "name": "HT_Ex", "components": [{"type": "Hero", "ID": "H_EX", "Name": "Ex"}]},
  {"kind": "HeroInfo", "name": "HI_Ex", "HeroModelCombos": [{"Template": "HT_Ex", "Model": "m"}]},
  {"kind": "Prefab", "name": "HT_Two", "components": [{"type": "Hero", "ID": "H_TWO", "Name": "Two"}]},
  {"kind": "HeroInfo", "name": "HI_Two", "HeroModelCombos": [{"Template": "HT_Two", "Model": "m"}],
   "RT_HeroToken": "RT_Tok", "UnlockCost": 5},
  {"kind": "Prefab", "name": "P_HeroManager", "components": [{"type": "HeroManager",
    "AvailableHeroes": ["HI_Ex", "HI_Two"], "DefaultHeroes": ["H_EX"], "MaxHeroes": 2,
    "TokenEXPList": [10, 20, 40]}]}
])";

class CommonWidgetsTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    // The assets go in first because the settings for the ledger and for research are among them.
    AddAssets(kAssets);
    MakeLedger();
    MakeResearch();
    canvas = Canvas::Create(GetScene(), "Canvas");
    Step();
  }
  // A button with a row of two currency displays.
  UIMultiResourceButton* PayButton() {
    Button* b = ui::MakeButton(&canvas->GetNode(), "Pay", "Rush", ui::Palette::Accent);
    Widget* row = ui::Group(&b->GetNode(), "Costs");
    // The layout sits on the same node as the currency group, which lets the test reach its
    // spacing through the group.
    row->GetNode().AddComponent<RowLayout>();
    auto* group = row->GetNode().AddComponent<UICurrencyGroup>();
    // Two displays are enough for the longest option, gold and ore; an option with one entry
    // leaves the second switched off.
    for (int i = 0; i < 2; ++i) {
      Widget* w = ui::Group(&row->GetNode(), "C" + std::to_string(i));
      Image* icon = ui::Block(&w->GetNode(), "Icon", Color::White());
      Text* amount = ui::Label(&w->GetNode(), "Amount", "", 30);
      auto* info = w->GetNode().AddComponent<UICurrencyInfo>();
      info->SetWidgets(icon, amount);
      group->AddDisplay(info);
    }
    auto* pay = b->GetNode().AddComponent<UIMultiResourceButton>();
    // The displays have to be connected before a cost is set, since setting it fills them straight
    // away.
    pay->Displays = group;
    return pay;
  }
  int ShownDisplays(UIMultiResourceButton* pay) {
    int n = 0;
    // Unused displays stay in the list and are merely inactive, so the count looks at their nodes.
    for (auto& i : pay->Displays->CurrencyInfos) n += i->GetNode().ActiveSelf() ? 1 : 0;
    return n;
  }
  Canvas* canvas = nullptr;
};

TEST_F(CommonWidgetsTest, MultiResourceButtonShowsAndChargesTheAffordableOption) {
  UIMultiResourceButton* pay = PayButton();
  int purchases = 0;
  pay->OnPurchase.Subscribe([&] { ++purchases; });
  pay->SetMultiResourceCost(Assets().Get<MultiResourceCost>("MC_Rush"));
  // Neither affordable: the last option shows, spread for its two entries, not pressable.
  EXPECT_EQ(ShownDisplays(pay), 2);
  // The spacing follows the number of entries: 10 between two, and 0 once a single one is left.
  EXPECT_FLOAT_EQ(pay->Displays->GetComponent<LayoutGroup>()->spacing, 10);
  EXPECT_FALSE(pay->GetComponent<Button>()->interactable);
  // A refused press must have no side effects, so the purchase count is checked right after it.
  EXPECT_FALSE(pay->Press());
  EXPECT_EQ(purchases, 0);

  ledger->AddResource(R("RT_Gems"), 150, true, false, false);  // the update refreshes it
  EXPECT_EQ(ShownDisplays(pay), 1);
  EXPECT_FLOAT_EQ(pay->Displays->GetComponent<LayoutGroup>()->spacing, 0);
  EXPECT_TRUE(pay->GetComponent<Button>()->interactable);
  // Goes through the ordinary button instead of Press, which shows that a real click reaches the
  // purchase.
  pay->GetComponent<Button>()->Click();
  EXPECT_EQ(purchases, 1);
  // 150 - 100 = 50, which no longer covers the gems option, so the payment itself switches the
  // button off again.
  EXPECT_DOUBLE_EQ(Amount("RT_Gems"), 50);
  EXPECT_FALSE(pay->GetComponent<Button>()->interactable);
}

// Counts purchases and takes no payment, so any gems that go missing were charged by the store
// button. The cost is borrowed from the asset database, not owned.
struct FakeBuff : IRepeatablePurchase {
  const MultiResourceCost* cost = nullptr;
  int bought = 0;
  std::string Name() const override { return "Quick Hands"; }
  std::string Description() const override { return "Faster taps for a while."; }
  std::string Icon() const override { return "icon_tapspeed"; }
  const MultiResourceCost* Cost() const override { return cost; }
  void Purchase() override { ++bought; }
};

TEST_F(CommonWidgetsTest, RepeatableStoreButtonBuysAgainAndColoursItsCaption) {
  Button* b = ui::MakeButton(&canvas->GetNode(), "Store", "", ui::Palette::Accent);
  auto* store = b->GetNode().AddComponent<UIRepeatableStoreButton>();
  Text* name = ui::Label(&b->GetNode(), "Name", "", 30);
  store->TextName = name;
  store->TextCaption = ui::ButtonLabel(b);
  // Starts with a word in it so that SetItem can be seen to clear it.
  store->TextCaption->text = "Buy";
  FakeBuff buff;
  buff.cost = Assets().Get<MultiResourceCost>("MC_Rush");
  store->SetItem(&buff);
  EXPECT_EQ(name->text, "Quick Hands");
  EXPECT_EQ(store->TextCaption->text, "");
  EXPECT_EQ(store->TextCaption->color, UIRepeatableStoreButton::kCannotBuy);
  EXPECT_FALSE(store->Buy());
  // 250 gems pay for two purchases of 100. The colour turns with this call, before anything is
  // bought.
  ledger->AddResource(R("RT_Gems"), 250, true, false, false);
  EXPECT_EQ(store->TextCaption->color, UIRepeatableStoreButton::kCanBuy);
  EXPECT_TRUE(store->Buy());
  // Bought again without setting the item anew: the button keeps its item after a purchase.
  EXPECT_TRUE(store->Buy());
  EXPECT_EQ(buff.bought, 2);
  EXPECT_EQ(store->TextCaption->color, UIRepeatableStoreButton::kCannotBuy);  // 50 gems left
}

TEST_F(CommonWidgetsTest, ResourceDisplayFollowsItsResource) {
  Text* t = ui::Label(&canvas->GetNode(), "Gold", "", 30);
  auto* display = t->GetNode().AddComponent<UIResourceDisplay>();
  display->TextResource = t;
  // The offset is added to the amount shown and not to the ledger: an empty balance reads 1, and
  // 41 gold read 42.
  display->NumberOffset = 1;
  display->SetType(R("RT_Gold"));
  // The default format prints the asset's own label, not its display name, Gold.
  EXPECT_EQ(t->text, "RT_Gold (ResourceType): 1");
  ledger->AddResource(R("RT_Gold"), 41, true, false, false);
  EXPECT_EQ(t->text, "RT_Gold (ResourceType): 42");
  display->Format = "{1}";
  // With no resource the offset alone must not show up as a 1.
  display->SetType(nullptr);
  EXPECT_EQ(t->text, "");  // no resource, no text
}

TEST_F(CommonWidgetsTest, ExperienceBarAndLevelUpFanfare) {
  SkillType* track = Track("SKT_Strength");
  Widget* w = ui::Group(&canvas->GetNode(), "Bar");
  Image* fill = ui::Block(&w->GetNode(), "Fill", Color::White());
  Text* progress = ui::Label(&w->GetNode(), "P", "", 30);
  Text* level = ui::Label(&w->GetNode(), "L", "", 30);
  auto* bar = w->GetNode().AddComponent<UIEXPBar>();
  bar->Fill = fill;
  bar->TextProgress = progress;
  bar->TextLevel = level;
  bar->SetType(track);
  EXPECT_EQ(level->text, "Level 1");
  // Read before any experience is gained, as the bar's maximum changes with the level and the
  // first level's span is needed below.
  const ExpBarValues start = ResearchRules::GetExpBar(*track);
  EXPECT_EQ(progress->text, start.progressText);

  Text* banner = ui::Label(&canvas->GetNode(), "Banner", "", 30);
  auto* fanfare = banner->GetNode().AddComponent<UILevelUpFanfare>();
  fanfare->Label = banner;
  // The banner listens to the level resource and not to experience, so it has to be connected
  // before the gain that raises the level.
  fanfare->SetLevelResources({R("RT_Lv")});
  // One point more than the first level's span, enough for a single level. The ledger call sets
  // off the whole chain: research raises the level, then the bar and the banner follow.
  ledger->AddResource(R("RT_EXP"), start.max + 1, true, false, false);  // past the first level
  EXPECT_EQ(level->text, "Level 2");
  // Matches the level resource's display name, Strength Level, in capitals with UP! added.
  EXPECT_EQ(banner->text, "STRENGTH LEVEL UP!");
  EXPECT_EQ(fanfare->Announcements(), 1);
  // The level changes here as well, but downwards, and the banner answers just to a rise, so the
  // count stays at one.
  ledger->SetResource(R("RT_Lv"), 0);  // a prestige's reset announces nothing
  EXPECT_EQ(fanfare->Announcements(), 1);
}

}  // namespace
}  // namespace ev
