/*
 * Keeps the menu buttons in their slots and lets the layout group run only for short spells. Start
 * orders the slots and allows one frame of layout; later changes by id or to all buttons go
 * through SetActive, mostly followed by ApplySlotOrder and RunLayoutBriefly.
 */
#include "ui/ui_main_menu.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/ui/layout_group.h"

namespace ev {

void UIMainMenu::Awake() { SetIns(this); }

void UIMainMenu::OnDestroy() {
  // Leaves the singleton alone if another instance has since registered itself.
  if (Ins() == this) SetIns(nullptr);
}

void UIMainMenu::Start() {
  ApplySlotOrder();
  if (ButtonGroup) ButtonGroup->SetEnabled(true);
  layoutRoutine = StartRoutine(LayoutOnce());
}

// Only records the button; its slot takes effect at the next ApplySlotOrder.
void UIMainMenu::AddButton(const std::string& id, Node* button, int32_t index) {
  MenuButtons.push_back({id, button, index});
}

// With duplicate ids the first one added wins.
UIMainMenu::MainMenuButton* UIMainMenu::Find(const std::string& id) {
  for (auto& b : MenuButtons)
    if (b.ButtonID == id) return &b;
  return nullptr;
}

void UIMainMenu::ApplySlotOrder() {
  // Lowest slot first, so each later placement leaves the earlier ones where they are.
  std::vector<MainMenuButton*> order;
  for (auto& b : MenuButtons)
    if (b.ButtonObj) order.push_back(&b);
  std::stable_sort(order.begin(), order.end(),
                   [](const MainMenuButton* a, const MainMenuButton* b) { return a->ButtonIndex < b->ButtonIndex; });
  // Siblings A, B, C with slots 2, 0, 1 become B, A, C, then B, C, A, and A already sits at 2.
  // Hidden buttons are placed too, so they keep their slots.
  for (MainMenuButton* b : order) b->ButtonObj->SetSiblingIndex(b->ButtonIndex);
}

void UIMainMenu::EnableButton(const std::string& id) {
  MainMenuButton* b = Find(id);
  if (!b || !b->ButtonObj) return Log::Warning("Main menu has no button \"" + id + "\"");
  b->ButtonObj->SetActive(true);
  ApplySlotOrder();
  RunLayoutBriefly();
}

void UIMainMenu::DisableButton(const std::string& id) {
  MainMenuButton* b = Find(id);
  if (!b || !b->ButtonObj) return Log::Warning("Main menu has no button \"" + id + "\"");
  b->ButtonObj->SetActive(false);
  ApplySlotOrder();
  RunLayoutBriefly();
}

void UIMainMenu::EnableAllButtons() {
  for (auto& b : MenuButtons)
    if (b.ButtonObj) b.ButtonObj->SetActive(true);
  ApplySlotOrder();
  RunLayoutBriefly();
}

void UIMainMenu::DisableAllButtons() {
  for (auto& b : MenuButtons)
    if (b.ButtonObj) b.ButtonObj->SetActive(false);
}

bool UIMainMenu::IsLayoutRunning() const { return ButtonGroup && ButtonGroup->Enabled(); }

void UIMainMenu::RunLayoutBriefly() {
  if (!ButtonGroup || !GetNode().ActiveInHierarchy()) return;
  ButtonGroup->SetEnabled(true);
  // An earlier timer would otherwise cut the new spell short: with changes at 0 and 0.06 s, the
  // first would stop the layout at 0.10 instead of 0.16.
  StopRoutine(layoutRoutine);
  layoutRoutine = StartRoutine(LayoutFor(kLayoutSeconds));
}

Routine UIMainMenu::LayoutOnce() {
  co_await NextFrame();
  if (ButtonGroup) ButtonGroup->SetEnabled(false);
}

Routine UIMainMenu::LayoutFor(double seconds) {
  co_await WaitForSecondsRealtime(seconds);
  if (ButtonGroup) ButtonGroup->SetEnabled(false);
}

}  // namespace ev
