#include "ui/common/ui_pay_buttons.h"

#include "economy/resource_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "research/skill_manager.h"
#include "ui/currency/ui_currency_group.h"

namespace ev {

void UIMultiResourceButton::SetMultiResourceCost(const MultiResourceCost* cost) {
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
  if (!rm->ConsumeResources(option->Cost, true)) {
    Refresh();
    return false;
  }
  OnPurchase.Raise();
  Refresh();
  return true;
}

void UIMultiResourceButton::Listen() {
  if (!Cost) return;
  for (const auto& option : Cost->Costs)
    for (const ResourceData& r : option.Cost) {
      if (!r.Type) continue;
      bool known = false;
      for (auto& [t, tok] : tokens) known = known || t == r.Type;
      if (!known) tokens.emplace_back(r.Type, r.Type->OnResourceUpdated.Subscribe([this](ResourceType*) { OnCostChanged(); }));
    }
}

void UIMultiResourceButton::StopListening() {
  for (auto& [t, tok] : tokens) t->OnResourceUpdated.Unsubscribe(tok);
  tokens.clear();
}

void UIMultiResourceButton::OnEnable() {
  if (auto* b = GetComponent<Button>()) {
    boundButton = b;
    clickToken = b->onClick.Subscribe([this] { Press(); });
  }
  Listen();
  Refresh();
}

void UIMultiResourceButton::OnDisable() {
  if (Button* b = boundButton.GetEvenIfDestroyed()) b->onClick.Unsubscribe(clickToken);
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
  if (!Item || !option || !rm || !rm->ConsumeResources(option->Cost, true)) return false;
  Item->Purchase();
  RefreshItem();
  return true;
}

void UIRepeatableStoreButton::OnEnable() {
  if (auto* b = GetComponent<Button>()) {
    boundButton = b;
    clickToken = b->onClick.Subscribe([this] { Buy(); });
  }
  Listen();
  skillToken = SkillManager::OnSkillChanged().Subscribe([this](SkillObject*) { RefreshItem(); });
  listeningSkills = true;
  RefreshItem();
}

void UIRepeatableStoreButton::OnDisable() {
  UIMultiResourceButton::OnDisable();
  if (listeningSkills) SkillManager::OnSkillChanged().Unsubscribe(skillToken);
  listeningSkills = false;
}

}  // namespace ev
