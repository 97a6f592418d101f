// The chest screen in the game scene, the notifier on its menu button, and its headless
// side: {"open_chest": "RT_Chest_..."} presses that kind's "Open" button and
// {"open_all": true} opens every held chest, in both cases opening the screen first when it
// is closed (which, as for a player, opens every held chest of the first kind held); the
// "chests" report section.
#include <cmath>

#include "core/statistic_manager.h"
#include "economy/gacha_manager.h"
#include "economy/resource_manager.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"
#include "ui/chests/ui_gacha_notifier.h"
#include "ui/chests/ui_loot_chest_opening.h"
#include "ui/common/ui_build.h"
#include "ui/heroes/ui_hero_tier_up.h"
#include "ui/panel_manager.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_scene_parts.h"

namespace ev {

// The screen becomes a child of the panel manager's node, so without that manager none is built.
void BuildChestScreen(Scene& scene, AssetDatabase& db) {
  if (PanelManager* pm = PanelManager::Ins()) UILootChestOpening::Create(scene, &pm->GetNode(), db);
}

// The main menu and the gacha manager must exist when this runs; if either is missing, no notifier
// is added.
void BuildChestNotifier(Scene&, AssetDatabase&) {
  UIMainMenu* menu = UIMainMenu::Ins();
  GachaManager* gm = GachaManager::Ins();
  if (!menu || !gm) return;
  for (const UIMainMenu::MainMenuButton& b : menu->MenuButtons) {
    if (b.ButtonID != "chests" || !b.ButtonObj.Get()) continue;
    Image* mark = ui::Block(b.ButtonObj.Get(), "Notifier", ui::Palette::Bad, "ui_screens/notifier");
    ui::At(&mark->GetNode(), {1, 1}, {-6, -6}, {56, 56});
    auto* notifier = b.ButtonObj.Get()->AddComponent<UIGachaNotifier>();
    for (const GachaLootInfo& k : gm->LootInfos) notifier->ResourcesToCheck.push_back(k.RT_Resource);
    notifier->Mark = &mark->GetNode();
    // Called by hand now that the list and the mark are set, because OnEnable subscribes to the
    // kinds that are in the list at that moment. It clears earlier subscriptions first, so a
    // repeated call does not double them.
    notifier->OnEnable();
  }
}

namespace {
UILootChestOpening* OpenScreen() {
  UILootChestOpening* screen = UILootChestOpening::Ins();
  PanelManager* pm = PanelManager::Ins();
  // Without a panel manager the screen is still returned, though it cannot be shown; callers check
  // for null alone.
  if (!screen || !pm) return screen;
  Panel* panel = screen->GetComponent<Panel>();
  if (panel && !panel->IsOpen()) pm->ShowPanel(UILootChestOpening::kPanelName);
  return screen;
}

long long Held(const ResourceType* t) {
  const ResourceManager* rm = ResourceManager::Ins();
  // Amounts are fractional while chests count whole: 2.7 reads as 2. Without a resource manager
  // nothing is held.
  return rm ? static_cast<long long>(std::trunc(rm->GetAmount(t))) : 0;
}
}  // namespace

void RegisterChestHooks(RunnerHooks& hooks) {
  hooks.AddScriptCommand("open_chest", [](const json& c, ScriptContext&) {
    AssetDatabase* db = AssetDatabase::Current();
    ResourceType* chest = db && c["open_chest"].is_string() ? db->Get<ResourceType>(c["open_chest"].get<std::string>()) : nullptr;
    GachaManager* gm = GachaManager::Ins();
    if (!chest || !gm || !gm->FindKind(chest)) return Log::Warning("Script: open_chest needs a chest kind (RT_Chest_...)");
    // Counted before the screen opens, since showing it can open chests by itself.
    const long long before = Held(chest);
    UILootChestOpening* screen = OpenScreen();
    if (!screen) return Log::Warning("Script: open_chest needs the chest screen");
    // An unchanged count means that showing the screen did not open this kind, so its button is
    // pressed here. With 5 held of the first kind and the screen closed, showing it opens all 5,
    // the count differs and nothing more is opened.
    if (Held(chest) == before) {
      if (before < 1) return Log::Info("Script: no " + chest->Name + " to open");
      screen->OpenKind(chest, false);
    }
    // The difference covers both ways, whether the chests went when the screen was shown or by
    // OpenKind.
    Log::Info("Script: opened " + std::to_string(before - Held(chest)) + " " + chest->Name + "(s)");
  });
  hooks.AddScriptCommand("open_all", [](const json&, ScriptContext&) {
    GachaManager* gm = GachaManager::Ins();
    // Comes before the loop, so the counts tested there already leave out chests that showing the
    // screen has opened.
    UILootChestOpening* screen = OpenScreen();
    if (!screen || !gm) return Log::Warning("Script: open_all needs the chest screen");
    // Each OpenKind cuts short the reveal of the kind before it, and StopReveal then commits that
    // kind's hero tiers. The rewards left on the screen are those of the last kind opened.
    for (const GachaLootInfo& k : gm->LootInfos)
      if (Held(k.RT_Resource) >= 1) screen->OpenKind(k.RT_Resource, true);
    Log::Info("Script: opened every held chest (" + std::to_string(screen->Openings()) + " openings so far)");
  });
  hooks.AddReportSection("chests", [](Scene&) {
    json out = json::object();
    GachaManager* gm = GachaManager::Ins();
    // Without a gacha manager the section is an empty object.
    if (!gm) return out;
    json held = json::object();
    // Keyed by the asset's name, which open_chest takes as its argument, not by the display name.
    for (const GachaLootInfo& k : gm->LootInfos) held[k.RT_Resource->name] = Held(k.RT_Resource);
    out["held"] = held;
    out["opened_statistic"] = StatisticManager::GetStatistic(StatisticManager::StatisticTypes::OPENED_CHEST, "all");
    // The reveal's state is reported only when the screen exists.
    if (UILootChestOpening* s = UILootChestOpening::Ins()) {
      out["openings"] = s->Openings();
      out["revealing"] = s->ShowingItems();
      json last = json::array();
      // These are the rewards of the latest opening as rolled, not merged as in the summary; a
      // reveal that has started leaves them sorted by weight.
      for (const RolledLootInfo& r : s->TempRewards())
        last.push_back({{"name", r.Name()}, {"amount", r.Amount()}, {"weight", r.Weight()}});
      out["last_rewards"] = last;
    }
    return out;
  });
}

}  // namespace ev
