/*
 * Tests how currency displays turn amounts into text, icon and colour, and how they follow what
 * the player holds. A ledger component in the scene keeps the amounts and raises an event on the
 * resource type when one changes. A plain display shows an amount when told to, a bound one
 * listens to that event, and rows and headers manage several displays. The tests change the ledger
 * and then read the widgets, mostly without running a frame in between, since the event reaches
 * the display within the call.
 */
#include <gtest/gtest.h>

#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/scene_fixture.h"
#include "ui/currency/ui_currency_group.h"
#include "ui/currency/ui_currency_header.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/currency/ui_update_currency_info.h"

namespace ev {
namespace {

class CurrencyDisplayTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    AddAssets(R"([
      {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold", "Icon": "icon_coin"},
      {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems", "Icon": "icon_gem"},
      {"kind": "ResourceType", "name": "RT_Ore", "Name": "Ore", "Icon": "icon_ore"},
      {"kind": "ResourceManagerSettings", "name": "RMS", "RT_SoftCurrency": "RT_Gold", "RT_HardCurrency": "RT_Gems"}
    ])");
    ledger = CreateNode("ResourceManager")->AddComponent<ResourceManager>(Assets().Get<ResourceManagerSettings>("RMS"));
    Step();
  }
  ResourceType* R(const std::string& n) { return Assets().Get<ResourceType>(n); }
  UICurrencyInfo* Display(const std::string& name, Node* parent = nullptr) {
    Node* n = CreateNode(name, parent);
    auto* icon = CreateNode("Icon", n)->AddComponent<Image>();
    auto* text = CreateNode("Amount", n)->AddComponent<Text>();
    auto* info = n->AddComponent<UICurrencyInfo>();
    // The widgets go in before the first SetInfo, which writes to both of them.
    info->SetWidgets(icon, text);
    return info;
  }
  ResourceManager* ledger = nullptr;
};

// Holding exactly the price is enough: 1499 is one short of 1500, and adding 1 flips the colour.
TEST_F(CurrencyDisplayTest, CostTurnsWhiteOnceThePlayerHoldsEnough) {
  ledger->SetResource(R("RT_Gold"), 1499);
  auto* cost = Display("Cost");
  // A price button refreshes its display whenever gold changes.
  Subscription refresh(R("RT_Gold")->OnResourceUpdated, [&](ResourceType*) { cost->SetInfo(R("RT_Gold"), 1500); });
  cost->SetInfo(R("RT_Gold"), 1500);
  EXPECT_EQ(cost->TextAmount()->text, "1.5K");
  EXPECT_EQ(cost->TextAmount()->color, UICurrencyInfo::kUnaffordable);
  EXPECT_EQ(cost->ImageIcon()->spriteId, "icon_coin");
  ledger->AddResource(R("RT_Gold"), 1);
  EXPECT_EQ(cost->TextAmount()->color, UICurrencyInfo::kAffordable);
  // A display that does not check keeps its colour whatever the ledger holds.
  auto* payout = Display("Payout");
  payout->CheckForAvailableResources = false;
  payout->TextAmount()->color = Color{0.2f, 0.9f, 0.3f, 1};
  // No gems were granted, so a display that checked would turn to the unaffordable colour here.
  payout->SetInfo(R("RT_Gems"), 1e6);
  EXPECT_EQ(payout->TextAmount()->color, (Color{0.2f, 0.9f, 0.3f, 1}));
}

TEST_F(CurrencyDisplayTest, AmountsAreRoundedHalvesToEvenAndFormatted) {
  auto* d = Display("D");
  d->CheckForAvailableResources = false;
  struct Case {
    double amount;
    bool full, name;
    std::string prefix, expected;
  } cases[] = {
      {2.5, false, false, "", "2"},
      {3.5, false, false, "", "4"},
      {12345, false, false, "", "12.34K"},
      {1234567, true, false, "", "1234567"},
      {5, false, false, "x", "x5"},
      {1500, false, true, "", "Gold 1.5K"},
      {40.5, false, true, "x", "Gold x40"},
  };
  // One display serves all rows, so each pass sets all three options again. Halves go to the even
  // digit: 2.5 gives 2, 3.5 gives 4, and 12345, which is 12.345K, stays at 12.34K. The prefix sits
  // directly before the amount and after the name.
  for (const Case& c : cases) {
    d->DisplayFullAmount = c.full;
    d->DisplayResourceName = c.name;
    d->Prefix = c.prefix;
    d->SetInfo(R("RT_Gold"), c.amount);
    EXPECT_EQ(d->TextAmount()->text, c.expected) << c.amount;
  }
  // No type: nothing changes.
  d->SetInfo(nullptr, 99);
  // This is still the text of the last row, so a row added at the end of the table changes what is
  // expected here.
  EXPECT_EQ(d->TextAmount()->text, "Gold x40");
}

TEST_F(CurrencyDisplayTest, RowFillsWhatItHasAndWarnsForTheRest) {
  Node* row = CreateNode("Row");
  auto* group = row->AddComponent<UICurrencyGroup>();
  for (int i = 0; i < 3; ++i) group->AddDisplay(Display("C" + std::to_string(i), row));
  LogCapture log;
  group->SetCurrency({{R("RT_Gold"), 1}, {R("RT_Gems"), 2}, {R("RT_Gold"), 3}, {R("RT_Gems"), 4}}, false);
  // Four amounts meet three displays: the first three are shown, and the fourth is dropped with a
  // single warning.
  EXPECT_EQ(log.Count("object needs more currency icons"), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(group->CurrencyInfos[i]->GetNode().ActiveSelf());
    EXPECT_EQ(group->CurrencyInfos[i]->TextAmount()->text, std::to_string(i + 1));
  }
  // A shorter list after setup only updates: the third display stays as it was.
  group->SetCurrency({{R("RT_Gold"), 7}, {R("RT_Gems"), 8}}, false);
  EXPECT_TRUE(group->CurrencyInfos[2]->GetNode().ActiveSelf());
  EXPECT_EQ(group->CurrencyInfos[2]->TextAmount()->text, "3");
  EXPECT_EQ(group->CurrencyInfos[0]->TextAmount()->text, "7");
  // Forced: only as many displays as amounts are shown.
  group->SetCurrency({{R("RT_Gold"), 9}}, true);
  EXPECT_TRUE(group->CurrencyInfos[0]->GetNode().ActiveSelf());
  EXPECT_FALSE(group->CurrencyInfos[1]->GetNode().ActiveSelf());
  EXPECT_FALSE(group->CurrencyInfos[2]->GetNode().ActiveSelf());
  // Lists shorter than the row add no warning, so the count is still 1.
  EXPECT_EQ(log.Count("object needs more currency icons"), 1);
}

TEST_F(CurrencyDisplayTest, BoundDisplayFollowsItsResourceAndSwitchesCleanly) {
  ledger->SetResource(R("RT_Gold"), 10);
  ledger->SetResource(R("RT_Gems"), 3);
  auto* info = Display("Slot");
  auto* bound = info->GetNode().AddComponent<UIUpdateCurrencyInfo>();
  bound->SetType(R("RT_Gold"));
  // The first text is read after a frame; from then on ledger changes and SetType show at once.
  Step();
  EXPECT_EQ(info->TextAmount()->text, "10");
  ledger->AddResource(R("RT_Gold"), 5);
  EXPECT_EQ(info->TextAmount()->text, "15");
  bound->SetType(R("RT_Gems"));
  EXPECT_EQ(info->TextAmount()->text, "3");
  EXPECT_EQ(info->ImageIcon()->spriteId, "icon_gem");
  ledger->AddResource(R("RT_Gold"), 5);  // the old resource no longer reaches it
  EXPECT_EQ(info->TextAmount()->text, "3");
  // Hidden displays do not listen; shown again they catch up.
  info->GetNode().SetActive(false);
  ledger->AddResource(R("RT_Gems"), 4);
  EXPECT_EQ(info->TextAmount()->text, "3");
  // Hiding removes the gem subscription, so nobody is left listening. The missed 4 is read from
  // the ledger when the display is shown again: 3 + 4 = 7.
  EXPECT_FALSE(R("RT_Gems")->OnResourceUpdated.HasListeners());
  info->GetNode().SetActive(true);
  EXPECT_EQ(info->TextAmount()->text, "7");
  // A resource the player never touched shows 0 and gets no ledger entry from being shown.
  bound->SetType(R("RT_Ore"));
  EXPECT_EQ(info->TextAmount()->text, "0");
  // Null means there is no entry: showing the 0 read the ledger without creating one.
  EXPECT_EQ(ledger->PeekResource(R("RT_Ore")), nullptr);
}

TEST_F(CurrencyDisplayTest, HeaderSlotsChangeTheirResourceAndIgnoreBadIndexes) {
  ledger->SetResource(R("RT_Gold"), 10);
  ledger->SetResource(R("RT_Gems"), 3);
  Node* h = CreateNode("Header");
  auto* header = h->AddComponent<UICurrencyHeader>();
  for (auto* type : {R("RT_Gold"), R("RT_Gems")}) {
    auto* info = Display("Slot", h);
    auto* bound = info->GetNode().AddComponent<UIUpdateCurrencyInfo>();
    bound->SetType(type);
    header->AddSlot(bound);
  }
  EXPECT_EQ(UICurrencyHeader::Ins(), header);
  header->SetSlot(0, R("RT_Gems"));
  // With two slots the valid indexes are 0 and 1. One past the end and -1 have to pass without
  // changing either slot.
  header->SetSlot(2, R("RT_Gold"));
  header->SetSlot(-1, R("RT_Gold"));
  // Slot 0 went from 10 gold to 3 gems and slot 1 kept its gems, so both read 3.
  EXPECT_EQ(header->CurrencyInfos[0]->CurrencyInfo()->TextAmount()->text, "3");
  EXPECT_EQ(header->CurrencyInfos[1]->CurrencyInfo()->TextAmount()->text, "3");
  header->ResetSlots();
  // Slot 0 keeps the gems given by SetSlot and does not return to the gold it was built with.
  EXPECT_EQ(header->CurrencyInfos[0]->Type, R("RT_Gems"));
}

}  // namespace
}  // namespace ev
