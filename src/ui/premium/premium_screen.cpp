/*
 * Extends the premium research panel with two tabs and a gem store instead of making a panel of
 * its own. Build finds the panel, puts the store over the area of the research list and adds a
 * button for each RepeatablePurchase in the asset database. Both tabs, Build and OpenGemsTab end
 * in ShowGems, which switches list, store and toggles together. Build has to run after the
 * PanelManager and the research panel exist.
 */
#include "ui/premium/premium_screen.h"

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "production/boost/repeatable_purchase.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/common/ui_pay_buttons.h"
#include "ui/panel_manager.h"
#include "ui/audio/button_audio.h"

namespace ev {

namespace {
// A store item as the store button sells it.
class StoreItem : public IRepeatablePurchase {
 public:
  // The purchase is not owned and must outlive this adapter.
  explicit StoreItem(RepeatablePurchase* p) : item(p) {}
  std::string Name() const override { return item->Name; }
  std::string Description() const override { return item->Description; }
  std::string Icon() const override { return item->Icon; }
  // The purchase is itself the cost, so no separate object is made.
  const MultiResourceCost* Cost() const override { return item; }
  void Purchase() override {
    // Checked again at the moment of buying, so a press that cannot be paid for does nothing.
    if (item->CanPurchase()) item->Purchase();
  }

 private:
  RepeatablePurchase* item;
};

Toggle* Tab(Node* row, const std::string& name, const std::string& label) {
  Widget* w = ui::Group(row, name);
  w->SetSize({320, 90});
  auto* img = w->GetNode().AddComponent<Image>();
  img->color = ui::Palette::SurfaceHigh;
  auto* toggle = w->GetNode().AddComponent<Toggle>();
  w->GetNode().AddComponent<ButtonAudio>();
  Image* on = ui::Block(&w->GetNode(), "Checkmark", ui::Palette::Premium);
  ui::Fill(&on->GetNode());
  Text* t = ui::Label(&w->GetNode(), "Label", label, ui::Fonts::Body, ui::Palette::Text);
  t->bold = true;
  ui::Fill(&t->GetNode());
  toggle->SetCheckmark(&on->GetNode());
  return toggle;
}
}  // namespace

void PremiumScreen::OnDestroy() {
  // A newer screen may have taken over the instance, and it must stay registered.
  if (Ins() == this) SetIns(nullptr);
}

PremiumScreen* PremiumScreen::Build(Scene& scene, AssetDatabase& db) {
  PanelManager* pm = PanelManager::Ins();
  if (pm) pm->CollectPanels();  // the research screens were just made
  // GetPanel matches part of the node name and logs nothing itself, so content without this screen
  // gives just the info line below.
  Panel* panel = pm ? pm->GetPanel(kPanelName) : nullptr;
  if (!panel) {
    Log::Info("No premium research screen in the content; no gem store");
    return nullptr;
  }
  Node* root = &panel->GetNode();
  auto* screen = root->AddComponent<PremiumScreen>();
  screen->List = root->Find("List");
  Node* tabs = root->Find("Tabs");
  if (tabs) {
    Toggle* upgrades = Tab(tabs, "UpgradesTab", "Upgrades");
    Toggle* gems = Tab(tabs, "GemsTab", "Gems");
    // Only the tab turning on acts; ShowGems then sets both toggles, so the other tab's change to
    // off needs no handling.
    upgrades->onValueChanged.Subscribe([screen](bool on) {
      if (on) screen->ShowGems(false);
    });
    gems->onValueChanged.Subscribe([screen](bool on) {
      if (on) screen->ShowGems(true);
    });
    screen->UpgradesTab = upgrades;
    screen->GemsTab = gems;
  }

  Widget* store = ui::Group(root, "Gems");
  // Where the research list is: below the tabs and the currencies.
  if (Node* l = screen->List.Get()) {
    // The List node must carry a Widget. Its rectangle is copied once, so moving the list later
    // does not move the store.
    const Widget* lw = l->GetComponent<Widget>();
    store->anchorMin = lw->anchorMin;
    store->anchorMax = lw->anchorMax;
    store->pivot = lw->pivot;
    store->anchoredPosition = lw->anchoredPosition;
    store->sizeDelta = lw->sizeDelta;
  } else {
    ui::Fill(&store->GetNode(), 0, 10, 0, ScreenFrame::kHeaderHeight + 120);
  }
  screen->Gems = &store->GetNode();
  Text* note = ui::Label(&store->GetNode(), "Note",
                         "Gems come from chests, offers and glow bats. Spend them on boosts:", ui::Fonts::Small,
                         ui::Palette::TextDim);
  ui::TopStrip(&note->GetNode(), 10, 80, 40);
  Widget* list = ui::Group(&store->GetNode(), "Items");
  ui::Fill(&list->GetNode(), 30, 20, 30, 110);
  auto* column = list->GetNode().AddComponent<ColumnLayout>();
  column->spacing = 18;
  column->crossAlignment = LayoutGroup::Alignments::CENTER;
  for (RepeatablePurchase* p : db.All<RepeatablePurchase>()) {
    auto item = std::make_unique<StoreItem>(p);
    UIRepeatableStoreButton* b = MakeStoreButton(&list->GetNode(), p->name, {980, 230});
    // The button gets a plain pointer while the screen's items own the object. Moving the
    // unique_ptr leaves the object's address unchanged, so the pointer stays valid.
    b->SetItem(item.get());
    screen->StoreButtons.push_back(b);
    screen->items.push_back(std::move(item));
  }
  screen->ShowGems(false);
  return screen;
}

void PremiumScreen::ShowGems(bool gems) {
  if (Node* n = List.Get()) n->SetActive(!gems);
  if (Node* n = Gems.Get()) n->SetActive(gems);
  // Set without notifying, since the tab handlers would otherwise call ShowGems again.
  if (Toggle* t = UpgradesTab.Get()) t->SetIsOnWithoutNotify(!gems);
  if (Toggle* t = GemsTab.Get()) t->SetIsOnWithoutNotify(gems);
}

bool PremiumScreen::GemsShown() const {
  const Node* n = Gems.Get();
  // Looks at the store node's flag and not at the panel, so it can be true while the panel is
  // closed.
  return n && n->ActiveSelf();
}

void PremiumScreen::OpenGemsTab() {
  if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(kPanelName);
  // Set after the opening, so the gems tab replaces whichever tab was left on.
  if (PremiumScreen* s = Ins()) s->ShowGems(true);
}

}  // namespace ev
