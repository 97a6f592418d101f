/*
 * Builds one track's research screen and runs its prestige menu. The first Start or ShowPanel
 * creates a card for each node of the track that has a usable template, and a separate placement
 * step turns the cards' sizes and formats into positions and the list height. Showing the panel
 * raises an event on which the cards refresh, then re-checks their visibility. Confirming a
 * prestige re-checks the same cards and announces the new level.
 */
#include "ui/research/ui_research_panel.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "research/prestige.h"
#include "research/skill_manager.h"
#include "research/skill_type.h"
#include "ui/common/ui_build.h"
#include "ui/currency/ui_prestige_info.h"
#include "ui/research/ui_research_button.h"

namespace ev {

// Walks the items once with a cursor: d is the distance already used from the top, so y is -d, x
// is the offset in the current row and n counts the items in a row still open.
ResearchPlacement::Result ResearchPlacement::Place(const std::vector<Item>& items, const Params& p) {
  Result r;
  const float gx = p.SpaceBetweenButtons.x, gy = p.SpaceBetweenButtons.y;
  const int perRow = std::max(1, p.MaxItemsPerRow);
  bool rightMode = p.RightAlignUpgrades;
  float x = 0, d = rightMode ? 27.0f : p.ExtraTopSpace + 40.0f;
  int n = 0;
  float lastHeight = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    float w = items[i].size.x;
    const float h = items[i].size.y;
    // -1 means no limit. With a limit of 2, items 0 and 1 are right-aligned, and from item 2 on
    // the mode stays off.
    if (rightMode && p.MaxRightAlignedItems != -1 && static_cast<int>(i) >= p.MaxRightAlignedItems) rightMode = false;
    Vec2 pos;
    if (rightMode) {
      x = w + gx;
      pos = {x - (w + gx) / 2, -d};
      n = 1;
      d += h + gy;
    } else {
      switch (items[i].format) {
        case SkillObject::DisplayFormats::SINGLE_NARROW:
          // A shared row still open is closed first, or this button would lie over it.
          if (n > 0) d += h + gy;
          pos = {-(w + gx), -d};
          n = 0;
          x = 0;
          d += h + gy;
          break;
        case SkillObject::DisplayFormats::SINGLE_WIDE:
          // Spans a full row, gaps included: width 200, gap 10 and 3 per row give 620.
          w = w * perRow + gx * (perRow - 1);
          if (n > 0) d += h + gy;
          pos = {0, -d};
          n = 0;
          x = 0;
          d += h + gy;
          break;
        case SkillObject::DisplayFormats::SHARED:
          // With width 200, gap 10 and 3 per row, x runs 0, 210, 420 and the positions are -105,
          // 105 and 315; the third item ends the row and moves d down.
          pos = {x - (w + gx) / 2, -d};
          n += 1;
          if (n < perRow) {
            x += w + gx;
          } else {
            n = 0;
            x = 0;
            if (h > 0) d += h + gy;
          }
          break;
      }
    }
    r.positions.push_back(pos);
    r.widths.push_back(w);
    r.rightAligned.push_back(rightMode);
    lastHeight = h;
  }
  // d leaves out a shared row that is still open, so the last item's height is added to cover it;
  // after a closed row the same height is spare space at the bottom.
  r.listHeight = lastHeight + d + p.ExtraRectSize;
  return r;
}

void UIResearchPanel::Start() { Build(); }

void UIResearchPanel::Build() {
  if (built) return;
  // Set before any work, so a second call does nothing even when the first stopped for lack of an
  // anchor.
  built = true;
  ClosePrestigeMenu();
  Widget* anchor = ResearchButtonAnchor.Get();
  SkillManager* sm = SkillManager::Ins();
  AssetDatabase* db = AssetDatabase::Current();
  if (!anchor) return;  // without an anchor the screen builds nothing
  std::vector<ResearchPlacement::Item> items;
  if (sm && db && Type) {
    for (SkillObject* node : sm->AllSkillObjects()) {
      if (node->Type != Type) continue;
      const Prefab* prefab = db->Get<Prefab>(node->ButtonTemplate);
      if (!prefab) {
        Log::Warning("Research node " + node->ID + " has no button template \"" + node->ButtonTemplate + "\"; not shown");
        continue;
      }
      Node* made = GetScene().Instantiate(*prefab, &anchor->GetNode());
      auto* button = made ? made->GetComponent<UIResearchButton>() : nullptr;
      auto* w = made ? made->GetComponent<Widget>() : nullptr;
      if (!button || !w) {
        Log::Warning("Button template " + node->ButtonTemplate + " has no UIResearchButton or Widget");
        if (made) GetScene().Destroy(made);
        continue;
      }
      made->name = node->ID;  // scripts press a node's button by its id
      button->Setup(node, this);
      // items and buttons are filled together and skipped nodes leave before this point, so index
      // i means the same card in both and in the placement result below.
      items.push_back({w->sizeDelta, node->DisplayFormat});
      buttons.push_back(button);
    }
  }
  const ResearchPlacement::Result placed = ResearchPlacement::Place(items, Layout);
  for (size_t i = 0; i < buttons.size(); ++i) {
    Widget* w = buttons[i]->GetComponent<Widget>();
    w->anchorMin = w->anchorMax = {0.5f, 1.0f};
    // Shared buttons hang from their top-right corner, which centres a row of three; single
    // and right-aligned ones from their top centre.
    const bool shared = !placed.rightAligned[i] && items[i].format == SkillObject::DisplayFormats::SHARED;
    if (!shared) w->pivot = {0.5f, 1.0f};
    w->sizeDelta.x = placed.widths[i];
    w->anchoredPosition = placed.positions[i];
  }
  listHeight = placed.listHeight;
  anchor->sizeDelta.y = listHeight;
  if (Panel* p = GetComponent<Panel>(); p && p->FullyClose) CheckAllVisibility();
  UpdateInfo();
}

UIResearchButton* UIResearchPanel::FindButton(const SkillObject* node) const {
  for (UIResearchButton* b : buttons)
    if (b->mySkill == node) return b;
  return nullptr;
}

void UIResearchPanel::RefreshButton(const SkillObject* node) {
  if (!node) return;
  if (UIResearchButton* b = FindButton(node)) b->CheckVisibility();
}

void UIResearchPanel::CheckAllVisibility() {
  for (UIResearchButton* b : buttons) b->CheckVisibility();
}

void UIResearchPanel::ShowPanel() {
  Build();
  ClosePrestigeMenu();
  // Build must come first, since the cards subscribe to this event in Setup. Their refresh
  // re-checks visibility only if the track changed, so the full check follows.
  OnPanelShown.Raise();
  if (Text* t = TextTitle.Get()) t->text = !CustomTitle.empty() ? CustomTitle : (Type ? Type->Name : "");
  CheckAllVisibility();
  UpdateInfo();
}

void UIResearchPanel::UpdateInfo() {
  if (!Type) return;
  const bool can = Prestige::CanPrestige(*Type);
  if (Text* t = TextPrestigeButton.Get()) t->text = Prestige::ButtonLabel(*Type);
  if (Button* b = ButtonPrestige.Get())
    if (auto* img = b->GetComponent<Image>()) {
      const std::string& sprite = can ? ButtonSpriteAvailable : ButtonSpriteUnavailable;
      if (!sprite.empty()) img->spriteId = sprite;
      img->color = can ? ButtonColorAvailable : ButtonColorUnavailable;
    }
}

void UIResearchPanel::Prestige() {
  if (!Type) return;
  // The widget counts are passed in because the loops below index menu.gains and menu.unlocks up
  // to them without a bounds check, so both lists must be at least that long.
  const PrestigeMenu menu = Prestige::BuildMenu(*Type, Rewards, PrestigeGains.size(), PrestigeInfoLabels.size());
  if (Button* b = PrestigeConfirmButton.Get()) {
    b->interactable = menu.confirmEnabled;
    // A button that cannot be pressed must not look pressable: dimmed, saying what it waits for.
    if (auto* img = b->GetComponent<Image>()) img->color = menu.confirmEnabled ? ui::Palette::Accent : ui::Palette::SurfaceHigh;
    if (Text* t = ui::ButtonLabel(b))
      t->text = menu.confirmEnabled ? "Prestige!" : "At level " + std::to_string(Prestige::NextPrestigeLevel(*Type));
  }
  for (size_t i = 0; i < PrestigeGains.size(); ++i) {
    const PrestigeLine& line = menu.gains[i];
    if (Image* icon = PrestigeGains[i].Icon.Get()) {
      icon->spriteId = line.icon;
      icon->GetNode().SetActive(line.visible && !line.icon.empty());
    }
    if (Text* t = PrestigeGains[i].Info.Get()) t->text = line.visible ? line.text : "";
  }
  for (size_t i = 0; i < PrestigeInfoLabels.size(); ++i) {
    UIPrestigeInfo* label = PrestigeInfoLabels[i].Get();
    if (!label) continue;
    const PrestigeLine& line = menu.unlocks[i];
    // A fade still running could lower the alpha again, so it is stopped first.
    label->StopFade();
    label->SetAlpha(1);
    label->GetNode().SetActive(line.visible);
    if (line.visible) label->SetInfo(line.icon, line.text);
  }
  if (Panel* p = PrestigeConfirmation.Get()) p->OpenPanel();
}

void UIResearchPanel::ConfirmPrestige() {
  if (!Type) return;
  // Read before confirming, which raises the level: from 2 the notice says prestige 3.
  const int before = Type->PrestigeLevel();
  if (!Prestige::ConfirmPrestige(*Type, Rewards)) {
    ClosePrestigeMenu();
    return;
  }
  CheckAllVisibility();
  UpdateInfo();
  ClosePrestigeMenu();
  if (UIPrestigeInfo* notice = PrestigeNotice.Get()) {
    notice->GetNode().SetActive(true);
    notice->StopFade();
    notice->SetAlpha(1);
    notice->SetInfo(Type->Icon, Type->Name + " prestige " + std::to_string(before + 1) + " reached!");
    notice->FadeOut(2.0f);
  }
}

void UIResearchPanel::ClosePrestigeMenu() {
  if (Panel* p = PrestigeConfirmation.Get())
    if (p->IsOpen() || !built) p->ClosePanel();
}

}  // namespace ev
