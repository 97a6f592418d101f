/*
 * Carries gains from the ledger to the screen. On waking, the manager registers itself both as the
 * singleton and as the scroller that ResourceManager talks to; the ledger then calls AddRightEntry
 * and ShowScreenText through IResourceScroller. AddRightEntry narrows the amount and passes it to
 * SpawnResourceIcon, which picks a scroller or floating text by kind, while DisplayScrollerInfo
 * does the same choice for ready-made text. The scrollers and the target come from SetScrollers
 * and are looked up at each use, so a scroller that is not there drops its line silently.
 */
#include "ui/currency/resource_scroller_manager.h"

#include <cmath>
#include <limits>

#include "combat/popoff_text_manager.h"
#include "economy/resource_manager.h"
#include "engine/prefab.h"
#include "engine/presentation/screen_layout.h"
#include "engine/ui/widget.h"
#include "ui/currency/ui_scroller.h"

namespace ev {

EV_REGISTER_COMPONENT(ResourceScrollerManager, "ResourceScrollerManager");

void ResourceScrollerManager::Awake() {
  SetIns(this);
  ResourceManager::SetScroller(this);
}

void ResourceScrollerManager::OnDestroy() {
  // Clears each registration only if it still points here, so a manager that woke later and took
  // over keeps its place.
  if (ResourceManager::Scroller() == this) ResourceManager::SetScroller(nullptr);
  if (Ins() == this) SetIns(nullptr);
}

void ResourceScrollerManager::SetScrollers(UIScroller* left, UIScroller* right, Widget* target) {
  scrollerLeft.Reset(left);
  scrollerRight.Reset(right);
  screenTarget.Reset(target);
}

Vec2 ResourceScrollerManager::ScreenTargetPosition() const {
  if (Widget* w = screenTarget.Get()) {
    Rect r = w->VisualCanvasRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // Without a target widget the text starts centred across the reference screen, at 0.6 of its
  // height.
  return {ScreenLayout::kReferenceWidth * 0.5f, ScreenLayout::kReferenceHeight * 0.6f};
}

void ResourceScrollerManager::ScreenText(const std::string& text, Color color) {
  if (PopoffTextManager* popoff = PopoffTextManager::Ins())
    popoff->ShowText(text, ScreenTargetPosition(), color, 0.5f, 0.75f, 0.5f, 1.0f);
}

void ResourceScrollerManager::SpawnResourceIcon(ResourceType* type, int32_t amount, ResourceType::ScrollerTypes kind) {
  if (!type) return;
  switch (kind) {
    case ResourceType::ScrollerTypes::LEFT:
    // LEFT shares the RIGHT case because tallies are kept on one scroller; DisplayScrollerInfo
    // does tell the two sides apart.
    case ResourceType::ScrollerTypes::RIGHT:
      if (UIScroller* right = scrollerRight.Get()) right->AddResourceInfo(type, amount);
      break;
    case ResourceType::ScrollerTypes::SCREEN:
      ScreenText(ResourceManager::ScreenText(*type, amount), Color::White());
      break;
    case ResourceType::ScrollerTypes::NONE: break;
  }
}

void ResourceScrollerManager::DisplayScrollerInfo(const std::string& text, const std::string& icon,
                                                  ResourceType::ScrollerTypes kind) {
  switch (kind) {
    case ResourceType::ScrollerTypes::LEFT:
      if (UIScroller* s = scrollerLeft.Get()) s->AddFreeLabel(text, icon);
      break;
    case ResourceType::ScrollerTypes::RIGHT:
      if (UIScroller* s = scrollerRight.Get()) s->AddFreeLabel(text, icon);
      break;
    case ResourceType::ScrollerTypes::SCREEN: ScreenText(text, Color::White()); break;
    case ResourceType::ScrollerTypes::NONE: break;
  }
}

void ResourceScrollerManager::AddRightEntry(const ResourceType& type, double amount) {
  int32_t n = 0;
  // NaN fails both limit comparisons and would reach the cast, which is undefined for it, so it
  // stays 0. Other amounts saturate and lose their fraction: 12.9 becomes 12, 3e9 becomes
  // 2147483647.
  if (!std::isnan(amount))
    n = amount >= std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
        : amount <= std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                        : static_cast<int32_t>(amount);
  SpawnResourceIcon(const_cast<ResourceType*>(&type), n, ResourceType::ScrollerTypes::RIGHT);
}

void ResourceScrollerManager::ShowScreenText(const std::string& text, Color color) { ScreenText(text, color); }

}  // namespace ev
