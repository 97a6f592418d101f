/*
 * Shows a price, keeps it current and takes the payment on a click. Setting a cost or enabling the
 * button subscribes to the resources of the price, and each update leads back to a refresh that
 * picks the relevant option again, redraws the displays and sets whether the button can be
 * pressed. The store button reuses this machinery but delivers its item itself. The builders at
 * the end assemble the nodes first and add the paying component last.
 */
#include "ui/common/ui_pay_buttons.h"

#include "economy/resource_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "research/skill_manager.h"
#include "ui/common/ui_build.h"
#include "ui/currency/ui_currency_group.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/audio/button_audio.h"

namespace ev {

void UIMultiResourceButton::SetMultiResourceCost(const MultiResourceCost* cost) {
  // The old price's subscriptions go first, because Listen only adds to tokens. An inactive button
  // just stores the cost and subscribes in OnEnable.
  StopListening();
  Cost = cost;
  if (IsActiveAndEnabled()) Listen();
  Refresh();
}

const MultiResourceCost::ResourcDataList* UIMultiResourceButton::RelevantOption() const {
  return Cost ? Cost->GetRelevantCost() : nullptr;
}

bool UIMultiResourceButton::CanPay() const {
  const auto* option = RelevantOption();
  const ResourceManager* rm = ResourceManager::Ins();
  return option && rm && rm->HasResources(option->Cost, true);
}

void UIMultiResourceButton::Refresh() {
  const auto* option = RelevantOption();
  if (UICurrencyGroup* g = Displays.Get()) {
    // A new option: every display hidden, then one per entry. The same option: refilled.
    std::vector<ResourceData> entries = option ? option->Cost : std::vector<ResourceData>{};
    // Options are compared by address, so another option with equal entries still counts as a
    // change. A refill is cut to the displays there are: 3 entries with 2 displays become the
    // first 2.
    const bool changed = option != shownOption || !g->IsSetUp();
    if (!changed && entries.size() > g->CurrencyInfos.size()) entries.resize(g->CurrencyInfos.size());
    g->SetCurrency(entries, changed);
    shownOption = option;
    if (auto* layout = g->GetComponent<LayoutGroup>()) layout->spacing = option && option->Cost.size() == 2 ? 10.0f : 0.0f;
  }
  if (auto* b = GetComponent<Button>()) b->interactable = CanPay();
}

bool UIMultiResourceButton::Press() {
  const auto* option = RelevantOption();
  ResourceManager* rm = ResourceManager::Ins();
  if (!option || !rm) return false;
  // The payment itself decides: if it fails, nothing is raised and the refresh brings the button
  // back in line with the amounts held.
  if (!rm->ConsumeResources(option->Cost, true)) {
    Refresh();
    return false;
  }
  OnPurchase.Raise();
  // Refreshes after the event so that changes made by its handlers show too.
  Refresh();
  return true;
}

void UIMultiResourceButton::Listen() {
  if (!Cost) return;
  // Listens to the resources of all options, not just the shown one, since a gain elsewhere can
  // make another option the relevant one. A resource shared by options is subscribed once: prices
  // of X, or X and Y, give two subscriptions.
  for (const auto& option : Cost->Costs)
    for (const ResourceData& r : option.Cost) {
      if (!r.Type) continue;
      bool known = false;
      for (auto& [t, tok] : tokens) known = known || t == r.Type;
      if (!known)
        tokens.emplace_back(r.Type, Subscription(r.Type->OnResourceUpdated, [this](ResourceType*) { OnCostChanged(); }));
    }
}

void UIMultiResourceButton::StopListening() {
  tokens.clear();
}

void UIMultiResourceButton::OnEnable() {
  if (auto* b = GetComponent<Button>()) {
    boundButton = b;
    clickToken = Subscription(b->onClick, [this] { Press(); });
  }
  Listen();
  Refresh();
}

void UIMultiResourceButton::OnDisable() {
  clickToken.Reset();
  boundButton.Reset();
  StopListening();
}

void UIRepeatableStoreButton::SetItem(IRepeatablePurchase* item) {
  Item = item;
  SetMultiResourceCost(item ? item->Cost() : nullptr);
  RefreshItem();
}

void UIRepeatableStoreButton::RefreshItem() {
  if (Item) {
    if (Text* t = TextName.Get()) t->text = Item->Name();
    if (Text* t = TextDescription.Get()) t->text = Item->Description();
    if (Image* i = ImageIcon.Get()) i->spriteId = Item->Icon();
  }
  Refresh();
  if (Text* c = TextCaption.Get()) {
    c->text.clear();
    c->color = CanPay() ? kCanBuy : kCannotBuy;
  }
}

bool UIRepeatableStoreButton::Buy() {
  const auto* option = RelevantOption();
  ResourceManager* rm = ResourceManager::Ins();
  // The payment comes last in the condition, so nothing is spent when the item, option or manager
  // is missing.
  if (!Item || !option || !rm || !rm->ConsumeResources(option->Cost, true)) return false;
  Item->Purchase();
  // The purchase may change the item's own texts, so they are read again along with the price.
  RefreshItem();
  return true;
}

// Does not call the base version, which would bind the click to Press: that pays and raises
// OnPurchase but never calls the item's Purchase.
void UIRepeatableStoreButton::OnEnable() {
  if (auto* b = GetComponent<Button>()) {
    boundButton = b;
    clickToken = Subscription(b->onClick, [this] { Buy(); });
  }
  Listen();
  skillToken = Subscription(SkillManager::OnSkillChanged(), [this](SkillObject*) { RefreshItem(); });
  listeningSkills = true;
  RefreshItem();
}

void UIRepeatableStoreButton::OnDisable() {
  // The base releases the click and price subscriptions, which this class keeps in the inherited
  // members; only the skill subscription is left to drop here.
  UIMultiResourceButton::OnDisable();
  if (listeningSkills) skillToken.Reset();
  listeningSkills = false;
}

namespace {
// Builds what both buttons share and hands the currency group back through the reference. A width
// of 400 gives a 380 wide row with two displays of 180, which leaves room for the spacing of 10
// between two entries.
Button* PayButtonBody(Node* parent, const std::string& name, Vec2 size, float costsFromBottom, UICurrencyGroup*& group) {
  Widget* w = ui::Group(parent, name);
  w->SetSize(size);
  auto* bg = w->GetNode().AddComponent<Image>();
  bg->color = ui::Palette::SurfaceHigh;
  auto* button = w->GetNode().AddComponent<Button>();
  w->GetNode().AddComponent<ButtonAudio>();
  Widget* row = ui::Group(&w->GetNode(), "Costs");
  ui::At(row, {0.5f, 0}, {0, costsFromBottom}, {size.x - 20, 64});
  auto* layout = row->GetNode().AddComponent<RowLayout>();
  layout->mainAlignment = LayoutGroup::Alignments::CENTER;
  layout->crossAlignment = LayoutGroup::Alignments::CENTER;
  group = row->GetNode().AddComponent<UICurrencyGroup>();
  for (int i = 0; i < 2; ++i) {
    Widget* c = ui::Group(&row->GetNode(), "Cost" + std::to_string(i));
    c->SetSize({(size.x - 40) / 2, 64});
    Image* icon = ui::Block(&c->GetNode(), "Icon", Color::White());
    icon->preserveAspect = true;
    ui::At(&icon->GetNode(), {0, 0.5f}, {0, 0}, {56, 56});
    Text* amount = ui::Label(&c->GetNode(), "Amount", "", 34, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    amount->bold = true;
    // The left inset of 62 clears the 56 wide icon with a gap of 6.
    ui::Fill(&amount->GetNode(), 62, 0, 0, 0);
    auto* info = c->GetNode().AddComponent<UICurrencyInfo>();
    info->SetWidgets(icon, amount);
    group->AddDisplay(info);
  }
  return button;
}
}  // namespace

UIMultiResourceButton* MakePayButton(Node* parent, const std::string& name, const std::string& caption, Vec2 size) {
  UICurrencyGroup* group = nullptr;
  Button* b = PayButtonBody(parent, name, size, 20, group);
  Text* label = ui::Label(&b->GetNode(), "Label", caption, 34);
  label->bold = true;
  ui::At(&label->GetNode(), {0.5f, 1}, {0, -16}, {size.x - 20, 90});
  auto* pay = b->GetNode().AddComponent<UIMultiResourceButton>();
  pay->Displays = group;
  // Displays is set only after the component was added, so this refresh applies it. With no cost
  // yet, the button cannot be pressed.
  pay->Refresh();
  return pay;
}

UIRepeatableStoreButton* MakeStoreButton(Node* parent, const std::string& name, Vec2 size) {
  UICurrencyGroup* group = nullptr;
  Button* b = PayButtonBody(parent, name, size, 16, group);
  Node* n = &b->GetNode();
  Image* icon = ui::Block(n, "Icon", Color::White());
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0, 1}, {16, -16}, {110, 110});
  Text* title = ui::Label(n, "Name", "", 36, ui::Palette::Accent, Text::HorizontalAlignments::LEFT);
  title->bold = true;
  // The text column starts at 140, past the icon's right edge at 126, and its width leaves 16 free
  // on the right.
  ui::At(&title->GetNode(), {0, 1}, {140, -14}, {size.x - 156, 50});
  Text* desc = ui::Label(n, "Description", "", 28, ui::Palette::TextDim, Text::HorizontalAlignments::LEFT);
  desc->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::At(&desc->GetNode(), {0, 1}, {140, -66}, {size.x - 156, size.y - 160});
  Text* caption = ui::Label(n, "Caption", "", 28);
  // 80 is the price row's offset of 16 plus its height of 64, so the caption sits directly above
  // it.
  ui::At(&caption->GetNode(), {0.5f, 0}, {0, 80}, {size.x - 20, 40});
  auto* store = n->AddComponent<UIRepeatableStoreButton>();
  store->Displays = group;
  store->TextName = title;
  store->TextDescription = desc;
  store->TextCaption = caption;
  store->ImageIcon = icon;
  return store;
}

}  // namespace ev
