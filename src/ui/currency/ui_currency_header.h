// The currency header of the game screen: a few bound displays whose resource can be
// switched per slot (the mining event shows its token in slot 0).
#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/singleton.h"
#include "engine/node.h"
#include "ui/currency/ui_update_currency_info.h"

namespace ev {

class ResourceType;

class UICurrencyHeader : public Singleton<UICurrencyHeader> {
 public:
  std::vector<Ref<UIUpdateCurrencyInfo>> CurrencyInfos;
  void AddSlot(UIUpdateCurrencyInfo* slot) { CurrencyInfos.emplace_back(slot); }
  void SetSlot(int slot, ResourceType* type);
  void ResetSlots() {}

  void Awake() override;
  void OnDestroy() override;

 private:
};

}  // namespace ev
