// The "screens" report section: what the research, hero, zone and settings screens show,
// so a scripted run's report tells what a player would have seen.
#include "ui/ui_scene_parts.h"
#include "engine/game_module.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "run/area_manager.h"
#include "ui/heroes/ui_hero_panel.h"
#include "ui/research/ui_research_button.h"
#include "ui/research/ui_research_panel.h"
#include "ui/settings/ui_settings_panel.h"
#include "ui/zones/ui_zone_screen.h"

namespace ev {
namespace {

// Takes the label texts from the widgets instead of working them out from the research data, so
// the report shows what the last refresh wrote. A missing label gives an empty string.
nlohmann::json ResearchScreen(UIResearchPanel& s) {
  nlohmann::json buttons = nlohmann::json::array();
  for (UIResearchButton* b : s.buttons) {
    nlohmann::json cost = nlohmann::json::object();
    // Amounts are keyed by resource name: an entry without a Type is skipped, and a repeated name
    // keeps the last amount.
    for (const ResourceData& c : b->nextCost)
      if (c.Type) cost[c.Type->name] = c.Amount;
    // Values other than 0, 1 and 2 are reported as "unchecked".
    const int v = b->LastVisibility();
    buttons.push_back({{"id", b->mySkill ? b->mySkill->ID : ""},
                       {"level", b->LevelText() ? b->LevelText()->text : ""},
                       {"button", b->ButtonText() ? b->ButtonText()->text : ""},
                       {"pressable", b->GetButton() && b->GetButton()->interactable},
                       {"state", v == 0 ? "hidden" : v == 1 ? "locked" : v == 2 ? "buyable" : "unchecked"},
                       {"lock_text", b->UnlockText() ? b->UnlockText()->text : ""},
                       {"next_cost", cost}});
  }
  return {{"prestige_button", s.TextPrestigeButton ? s.TextPrestigeButton->text : ""}, {"buttons", buttons}};
}

}  // namespace

void RegisterScreensReport(RunnerHooks& hooks) {
  // The screens are looked up each time the section is built. One that is not found leaves its key
  // out, so a missing key differs from an empty screen.
  hooks.AddReportSection("screens", [](Scene& scene) {
    nlohmann::json out = nlohmann::json::object();
    // Keyed by node name, so of two panels with the same name the later one remains.
    for (UIResearchPanel* s : scene.FindObjectsOfType<UIResearchPanel>(true))
      out["research"][s->GetNode().name] = ResearchScreen(*s);
    if (UIHeroPanel* h = scene.FindObjectOfType<UIHeroPanel>(true)) {
      nlohmann::json heroes = {{"selected", h->SelectedID}};
      // Unlike the research labels, a missing text here leaves its key out instead of giving an
      // empty string.
      if (h->TextTier) heroes["tier"] = h->TextTier->text;
      if (h->TextBar) heroes["token_bar"] = h->TextBar->text;
      if (Button* e = h->EquipButton.Get())
        if (Node* l = e->GetNode().Find("Label")) heroes["equip_button"] = l->GetComponent<Text>()->text;
      out["heroes"] = heroes;
    }
    if (UIZoneScreen* z = scene.FindObjectOfType<UIZoneScreen>(true)) {
      nlohmann::json cards = nlohmann::json::array();
      for (auto& c : z->Cards) {
        nlohmann::json rows = nlohmann::json::array();
        // A requirement row is switched through its parent node, so the parent's active flag
        // decides whether the text is listed.
        for (auto& r : c.Rows)
          if (r && r->GetNode().Parent()->ActiveSelf()) rows.push_back(r->text);
        cards.push_back({{"name", c.Name ? c.Name->text : ""},
                         {"current", c.CurrentMark && c.CurrentMark->ActiveSelf()},
                         {"enterable", c.Button_ && c.Button_->interactable},
                         {"requirements", rows}});
      }
      // The index comes from AreaManager while "current" comes from each card's mark, so a card
      // that was not refreshed shows up as a mismatch.
      out["zones"] = {{"current_zone", AreaManager::CurrentAreaIndex}, {"cards", cards}};
    }
    if (UISettingsPanel* s = UISettingsPanel::Ins()) {
      nlohmann::json toggles = nlohmann::json::object();
      // Only direct children of Content that carry a Toggle are listed, by node name. Without
      // Content, "settings" is still written, as an empty object.
      if (Node* content = s->GetNode().Find("Content"))
        for (Node* n : content->Children())
          if (auto* t = n->GetComponent<Toggle>()) toggles[n->name] = t->IsOn();
      out["settings"] = toggles;
    }
    return out;
  });
}
}  // namespace ev
