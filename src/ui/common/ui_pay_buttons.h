// The two buttons that sell for a MultiResourceCost (a price payable in one of several ways):
// they show the option the ledger can afford first (else the last), one currency display per
// entry of it, and take that option when pressed.
//
// UIMultiResourceButton fires OnPurchase only when the payment went through.
// UIRepeatableStoreButton sells an IRepeatablePurchase (a buff bought again and again): its
// name, description and icon, and the caption white while it can be bought, red otherwise.
#pragma once
#include <string>
#include <vector>

#include "economy/multi_resource_cost.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"

namespace ev {

class Button;
class Text;
class Image;
class UICurrencyGroup;
class LayoutGroup;

class UIMultiResourceButton : public Component {
 public:
  const MultiResourceCost* Cost = nullptr;
  Ref<UICurrencyGroup> Displays;
  Event<> OnPurchase;

  void SetMultiResourceCost(const MultiResourceCost* cost);
  // The option shown and charged now (null without a cost or options).
  const MultiResourceCost::ResourcDataList* RelevantOption() const;
  bool CanPay() const;
  void Refresh();
  // Pays the relevant option; true (and OnPurchase) only when it was paid.
  bool Press();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // A resource of the price changed.
  virtual void OnCostChanged() { Refresh(); }
  void Listen();
  void StopListening();
  std::vector<std::pair<ResourceType*, Subscription>> tokens;
  Subscription clickToken;
  Ref<Button> boundButton;
  const MultiResourceCost::ResourcDataList* shownOption = nullptr;
};

class IRepeatablePurchase {
 public:
  virtual ~IRepeatablePurchase() = default;
  virtual std::string Name() const = 0;
  virtual std::string Description() const = 0;
  virtual std::string Icon() const = 0;
  virtual const MultiResourceCost* Cost() const = 0;
  virtual void Purchase() = 0;
};

class UIRepeatableStoreButton : public UIMultiResourceButton {
 public:
  static constexpr Color kCanBuy{1, 1, 1, 1};
  static constexpr Color kCannotBuy{1.0f, 0.33f, 0.33f, 1};
  IRepeatablePurchase* Item = nullptr;
  Ref<Text> TextName, TextDescription, TextCaption;
  Ref<Image> ImageIcon;

  void SetItem(IRepeatablePurchase* item);
  void RefreshItem();
  bool Buy();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnCostChanged() override { RefreshItem(); }

 private:
  Subscription skillToken;
  bool listeningSkills = false;
};

// Builders for screens made in code: a button of the given size with a caption on top and two
// currency displays for the price below it; the store form adds icon, name and description.
UIMultiResourceButton* MakePayButton(Node* parent, const std::string& name, const std::string& caption, Vec2 size);
UIRepeatableStoreButton* MakeStoreButton(Node* parent, const std::string& name, Vec2 size);

}  // namespace ev
