/*
 * Turns the zone list into button state and sends a press on to AreaManager. Build sizes the
 * buttons and copies the fixed texts, then RefreshRequirements works out what changes: background,
 * requirement rows and whether the button can be pressed. Press relies on that stored result, so
 * the panel has to be refreshed when holdings change. It refreshes by itself after loading a zone.
 */
#include "run/ui_area_panel.h"

#include <algorithm>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/run_text.h"

namespace ev {

EV_REGISTER_COMPONENT(UIAreaPanel, "UIAreaPanel");

void UIAreaPanel::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  SpriteBGActive = JsonGet<std::string>(f, "SpriteBGActive", SpriteBGActive);
  SpriteBGInactive = JsonGet<std::string>(f, "SpriteBGInactive", SpriteBGInactive);
  ButtonCount = JsonGet<int>(f, "ButtonCount", ButtonCount);
  RowsPerButton = JsonGet<int>(f, "RowsPerButton", RowsPerButton);
}

void UIAreaPanel::Build() {
  Buttons.assign(static_cast<size_t>(std::max(0, ButtonCount)), UIAreaButton{});
  AreaManager* am = AreaManager::Ins();
  for (size_t i = 0; i < Buttons.size(); ++i) {
    UIAreaButton& b = Buttons[i];
    b.rows.assign(static_cast<size_t>(std::max(0, RowsPerButton)), UIAreaButton::RequirementRow{});
    const HeroesAreaInfo* info = am ? am->GetInfo(static_cast<int>(i)) : nullptr;
    // A button without a zone keeps zoneIndex -1, which Press refuses.
    if (!info) continue;
    b.zoneIndex = static_cast<int>(i);
    b.icon = info->Icon;
    b.name = info->Name;
    b.description = info->Description;
  }
  RefreshRequirements();
}

void UIAreaPanel::RefreshRequirements() {
  AreaManager* am = AreaManager::Ins();
  const ResourceManager* rm = ResourceManager::Ins();
  for (UIAreaButton& b : Buttons) {
    const HeroesAreaInfo* info = am ? am->GetInfo(b.zoneIndex) : nullptr;
    if (!info) continue;
    b.background = b.zoneIndex == AreaManager::CurrentAreaIndex ? SpriteBGActive : SpriteBGInactive;
    for (auto& row : b.rows) row = {};
    // A closed zone shows why instead of its requirements.
    if (const std::string closed = AreaManager::ClosedReason(b.zoneIndex); !closed.empty()) {
      // The reason takes the first row as an unmet line; with no rows the button is still
      // disabled.
      if (!b.rows.empty()) b.rows[0] = {true, false, RunText::Format("<color={0}>{1}</color>", {strColorUnmet, closed})};
      b.interactable = false;
      continue;
    }
    bool allMet = true;
    for (size_t r = 0; r < info->Requirements.size(); ++r) {
      const ResourceData& req = info->Requirements[r];
      // Rows share the requirement's index, so a skipped entry leaves its row blank instead of
      // moving the later ones up.
      if (req.Amount <= 0) continue;
      // Without a resource manager every positive requirement counts as unmet.
      const bool met = rm && rm->HasResource(req.Type, req.Amount, false);
      allMet = allMet && met;
      if (r >= b.rows.size()) continue;  // more requirements than rows: counted, not shown
      auto& row = b.rows[r];
      row.visible = true;
      row.met = met;
      row.text = RunText::Format("<color={0}>{1}: {2}</color>",
                                 {met ? strColorMet : strColorUnmet, req.Type ? req.Type->Name : req.TempID,
                                  Helper::NumberString(req.Amount, true)});
    }
    // A zone with no positive requirement stays open, since allMet starts true.
    b.interactable = allMet;
  }
}

bool UIAreaPanel::Press(int buttonIndex) {
  if (blocked || buttonIndex < 0 || buttonIndex >= static_cast<int>(Buttons.size())) return false;
  const UIAreaButton& b = Buttons[static_cast<size_t>(buttonIndex)];
  AreaManager* am = AreaManager::Ins();
  if (!am || b.zoneIndex < 0 || !b.interactable || b.zoneIndex == AreaManager::CurrentAreaIndex) return false;
  // Asked again because the zone may have closed since the last refresh set interactable.
  if (!AreaManager::ClosedReason(b.zoneIndex).empty()) return false;
  am->LoadArea(b.zoneIndex);
  RefreshRequirements();
  return true;
}

}  // namespace ev
