// Announces the ledger's gains: tally lines on the right-hand scroller (gains marked LEFT go
// there too), floating text at the screen target for SCREEN gains, nothing for NONE.
#pragma once
#include <cstdint>
#include <string>

#include "economy/resource_scroller.h"
#include "economy/resource_type.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "engine/ui/widget.h"
#include "ui/currency/ui_scroller.h"

namespace ev {


class ResourceScrollerManager : public Singleton<ResourceScrollerManager>, public IResourceScroller {
 public:
  void SetScrollers(UIScroller* left, UIScroller* right, Widget* screenTarget);
  UIScroller* ScrollerLeft() const { return scrollerLeft.Get(); }
  UIScroller* ScrollerRight() const { return scrollerRight.Get(); }

  void SpawnResourceIcon(ResourceType* type, int32_t amount, ResourceType::ScrollerTypes scrollerType);
  void DisplayScrollerInfo(const std::string& text, const std::string& icon, ResourceType::ScrollerTypes scrollerType);
  // Where screen announcements start, in canvas units.
  Vec2 ScreenTargetPosition() const;

  // IResourceScroller (the ledger's side).
  void AddRightEntry(const ResourceType& type, double amount) override;
  void ShowScreenText(const std::string& text, Color color) override;

  void Awake() override;
  void OnDestroy() override;

 private:
  void ScreenText(const std::string& text, Color color);
  Ref<UIScroller> scrollerLeft, scrollerRight;
  Ref<Widget> screenTarget;
};

}  // namespace ev
