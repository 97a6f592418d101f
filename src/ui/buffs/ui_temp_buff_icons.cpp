/*
 * Shows the active buffs as a row of icons taken from a pool that grows and is not shrunk. A buff
 * update runs Rebuild, which assigns buffs to icons from the front; a tick runs RefreshTimers,
 * which changes the time texts alone. Both subscriptions last from OnEnable to OnDisable.
 */
#include "ui/buffs/ui_temp_buff_icons.h"

#include "core/helper.h"
#include "engine/ui/widget.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"
#include "ui/common/ui_build.h"

namespace ev {

std::string UITempBuffIcon::TimerText(float timeLeft) { return Helper::FormatTime(timeLeft, true, false); }

void UITempBuffIcon::SetTime(float timeLeft) {
  if (Text* t = TextTime.Get()) t->text = TimerText(timeLeft);
}

void UITempBuffIcons::OnEnable() {
  updated = Subscription(TempBuffManager::OnTempBuffUpdated(), [this](const TempBuffData*) { Rebuild(); });
  ticked = Subscription(TempBuffManager::OnTick(), [this] { RefreshTimers(); });
  // Catches up with buffs that changed while nothing was subscribed.
  Rebuild();
}

void UITempBuffIcons::OnDisable() {
  updated.Reset();
  ticked.Reset();
}

// Builds one icon under this node: shade at the back, picture at the top, time at the bottom. The
// index only makes the node's name.
UITempBuffIcon* UITempBuffIcons::Make(size_t index) {
  Widget* w = ui::Group(&GetNode(), "Buff" + std::to_string(index));
  w->SetSize({124, 160});
  auto* icon = w->GetNode().AddComponent<UITempBuffIcon>();
  Image* back = ui::Block(&w->GetNode(), "Back", ui::Palette::Shade);
  ui::Fill(&back->GetNode());
  Image* pic = ui::Block(&w->GetNode(), "Icon", Color::White());
  pic->preserveAspect = true;
  ui::At(&pic->GetNode(), {0.5f, 1}, {0, -6}, {108, 108});
  Text* time = ui::Label(&w->GetNode(), "Time", "", 26, ui::Palette::Text);
  time->bold = true;
  time->wrap = false;
  ui::At(&time->GetNode(), {0.5f, 0}, {0, 4}, {124, 40});
  icon->Icon = pic;
  icon->TextTime = time;
  return icon;
}

// Without a manager nothing counts as shown, so all icons are hidden.
void UITempBuffIcons::Rebuild() {
  const TempBuffManager* tb = TempBuffManager::Ins();
  size_t shown = 0;
  if (tb)
    for (const auto& entry : tb->ActiveBuffs()) {
      if (!entry.TempBuff->DisplayOnHUD) continue;
      // An icon is made only when the pool is used up. With three icons and one buff shown, icon 0
      // is reused and icons 1 and 2 are hidden below.
      if (shown == icons.size()) icons.push_back(Make(shown));
      UITempBuffIcon* icon = icons[shown++];
      icon->Buff = entry.TempBuff;
      icon->GetNode().SetActive(true);
      if (Image* i = icon->Icon.Get()) i->spriteId = entry.TempBuff->Icon;
      icon->SetTime(entry.TimeLeft);
    }
  for (size_t i = shown; i < icons.size(); ++i) {
    // A null buff makes RefreshTimers pass over the hidden icon.
    icons[i]->Buff = nullptr;
    icons[i]->GetNode().SetActive(false);
  }
}

void UITempBuffIcons::RefreshTimers() {
  const TempBuffManager* tb = TempBuffManager::Ins();
  if (!tb) return;
  for (UITempBuffIcon* icon : icons) {
    if (!icon->Buff) continue;
    // Looked up by ID at each tick; a buff that is not found leaves the text as it was.
    if (const auto* entry = tb->FindActive(icon->Buff->ID)) icon->SetTime(entry->TimeLeft);
  }
}

}  // namespace ev
