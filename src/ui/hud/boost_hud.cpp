// The boost parts of the game screen: the buff icons, the generator button (with its mark)
// and the generator screen it opens, the speed-up button, the free-gems reminder, the reward
// offer sliding in at the right edge and the bug offer. Headless: {"offer": "roll"} presses
// the offer's button to roll, {"offer": "collect"} to collect (or "close"); the "offers"
// report section.
#include "economy/loot.h"
#include "engine/asset_database.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/widget.h"
#include "engine/wall_clock.h"
#include "production/boost/bug_manager.h"
#include "ui/overlays/ui_keep_clear.h"
#include "ui/buffs/ui_temp_buff_icons.h"
#include "ui/common/ui_build.h"
#include "ui/generator/ui_generator_notifier.h"
#include "ui/generator/ui_generator_panel.h"
#include "ui/hud/game_hud.h"
#include "ui/hud/ui_speed_up_button.h"
#include "ui/offers/ui_ad_panel.h"
#include "ui/offers/ui_bug_ads_panel.h"
#include "ui/offers/ui_free_gems_reminder.h"
#include "ui/panel_manager.h"
#include "ui/premium/premium_screen.h"
#include "ui/ui_scene_parts.h"

namespace ev {

// The screen goes under the panel manager's node, and the generator button later asks that manager
// for it by UIGeneratorPanel::kPanelName. Without a manager nothing is built, and a press on the
// button does nothing.
void BuildGeneratorScreen(Scene& scene, AssetDatabase&) {
  if (PanelManager* pm = PanelManager::Ins()) UIGeneratorPanel::Create(scene, &pm->GetNode());
}

void BuildPremiumStore(Scene& scene, AssetDatabase& db) { PremiumScreen::Build(scene, db); }

namespace {
Image* Mark(Node* parent) {
  Image* mark = ui::Block(parent, "Notifier", ui::Palette::Bad, "ui_screens/notifier");
  ui::At(&mark->GetNode(), {1, 1}, {-4, -4}, {52, 52});
  return mark;
}
}  // namespace

// Needs the GameHud instance, so the game screen has to be made first; without it none of these
// parts are built. They become children of the hud's node after its own widgets, which is why
// GameHud::Start moves the result layers to the end again.
void BuildBoostHud(Scene& scene, AssetDatabase& db) {
  GameHud* hud = GameHud::Ins();
  if (!hud) return;
  Node* panel = &hud->GetNode();

  Widget* buffs = ui::Group(panel, "BuffIcons");
  ui::At(buffs, {0, 1}, {220, -480}, {640, 160});  // right of the generator, below the task bar
  // The pivot makes {220, -480} the box's top left corner: it runs from 220 to 860 across and from
  // -480 down to -640.
  buffs->pivot = {0, 1};
  auto* row = buffs->GetNode().AddComponent<RowLayout>();
  row->spacing = 12;
  buffs->GetNode().AddComponent<UITempBuffIcons>();

  Button* gen = ui::PushButton(panel, "GeneratorButton", "ui_button", "", 30, {0, 1}, {110, -560}, {170, 170});
  ui::Picture(&gen->GetNode(), "Icon", "generator", {0.5f, 0.5f}, {0, 10}, {130, 130});
  gen->GetNode().AddComponent<UIKeepClear>();
  ui::Label(&gen->GetNode(), "Label", "Generator", 26, {0.5f, 0}, {0, 18}, {170, 36});
  auto* notifier = gen->GetNode().AddComponent<UIGeneratorNotifier>();
  notifier->Mark = &Mark(&gen->GetNode())->GetNode();
  notifier->Mark->SetActive(false);
  gen->onClick.Subscribe([] {
    if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(UIGeneratorPanel::kPanelName);
  });

  Button* speed = ui::PushButton(panel, "SpeedUpButton", "ui_button", "", 32, {0, 1}, {110, -760}, {190, 150});
  auto* speedView = speed->GetNode().AddComponent<UISpeedUpButton>();
  speed->GetNode().AddComponent<UIKeepClear>();
  // The icon and the "x2" share one node so the view can switch both through IconGroup. The
  // caption stays outside it and does not vanish with the group.
  Widget* icons = ui::Group(&speed->GetNode(), "Icons");
  ui::Fill(&icons->GetNode());
  ui::Picture(&icons->GetNode(), "Icon", "icon_gamespeed", {0.5f, 0.5f}, {-30, 8}, {90, 90});
  ui::Label(&icons->GetNode(), "Times", "x2", 44, {0.5f, 0.5f}, {46, 8}, {80, 60}, ui::Palette::Gold);
  Text* caption = ui::Label(&speed->GetNode(), "Caption", "", 36, {0.5f, 0.5f}, {0, 0}, {180, 60});
  speedView->ButtonSpeedUp = speed;
  speedView->TextCaption = caption;
  speedView->IconGroup = &icons->GetNode();
  speed->onClick.Subscribe([speedView] { speedView->Press(); });

  Button* gems = ui::PushButton(panel, "FreeGemsButton", "ui_button", "Free Gems!", 30, {0, 1}, {110, -930},
                                        {190, 110});
  gems->GetNode().AddComponent<UIKeepClear>();
  // The reminder sits on the panel, not on the button it controls, because the button starts
  // switched off below and the reminder must not be switched off with it.
  auto* reminder = panel->AddComponent<UIFreeGemsReminder>();
  reminder->ReminderButton = gems;
  gems->onClick.Subscribe([reminder] { reminder->OpenStore(); });
  gems->GetNode().SetActive(false);

  UIAdPanel::Create(panel, db.Get<AdPanelSettings>("AdPanel"));
  (void)scene;
}

// Unlike the reward offer, which is a child of the game screen, this one hangs under the panel
// manager, beside the game screen.
void BuildBugOffer(Scene&, AssetDatabase&) {
  if (PanelManager* pm = PanelManager::Ins()) UIBugAdsPanel::Create(&pm->GetNode());
}

void RegisterBoostUiHooks(RunnerHooks& hooks) {
  hooks.AddSetup([](Scene&, const AppOptions& o) {
    // The offer's debug timing (at once, again 5 s after every close) only in debug mode.
    if (UIAdPanel* offer = UIAdPanel::Ins()) {
      const AdPanelSettings* s = AssetDatabase::Current() ? AssetDatabase::Current()->Get<AdPanelSettings>("AdPanel") : nullptr;
      // All three conditions must hold; otherwise false is written, so a settings asset with
      // DebugPanel on changes nothing in a run without debug, and a missing asset counts as off.
      offer->DebugPanel = o.debug && s && s->DebugPanel;
    }
  });
  hooks.AddScriptCommand("offer", [](const json& c, ScriptContext&) {
    UIAdPanel* offer = UIAdPanel::Ins();
    // A value that is not a string becomes empty and ends at the usage warning, but only while an
    // offer shows: the showing test comes first, so a misspelt word without an offer logs just
    // that none is showing.
    const std::string what = c["offer"].is_string() ? c["offer"].get<std::string>() : "";
    if (!offer) return Log::Warning("Script: offer needs the offer panel");
    if (!offer->IsShowing()) return Log::Info("Script: offer " + what + ", but no offer is showing");
    if (what == "roll") {
      if (offer->WatchedAd()) return Log::Info("Script: the offer is already rolled");
      // WatchAd does both steps: the first call rolls, and a call once WatchedAd() is true
      // collects. The tests before each call keep "roll" from collecting and "collect" from
      // rolling.
      offer->WatchAd();
      std::string got;
      // The cast drops any fraction, so 12.75 would read as x12 here, while the report section
      // below gives Amount() uncast.
      for (const RolledLootInfo& r : offer->Rolled()) got += " " + r.Name() + " x" + std::to_string(static_cast<long long>(r.Amount()));
      return Log::Info("Script: offer rolled" + got);
    }
    if (what == "collect") {
      if (!offer->WatchedAd()) return Log::Info("Script: nothing rolled to collect");
      offer->WatchAd();
      return Log::Info("Script: offer collected");
    }
    if (what == "close") return offer->ClosePanel();
    Log::Warning("Script: offer takes \"roll\", \"collect\" or \"close\"");
  });
  hooks.AddScriptCommand("bug_offer", [](const json&, ScriptContext&) {
    UIBugAdsPanel* p = UIBugAdsPanel::Ins();
    if (!p || !p->IsShowing()) return Log::Info("Script: bug_offer, but no bug offer is showing");
    p->Claim();
    Log::Info("Script: bug offer claimed");
  });
  // Each panel adds its keys only if it exists, so without either the section is an empty object
  // and a reader has to test for the keys. The gold_prizes entries follow the order of LootPools,
  // one per pool.
  hooks.AddReportSection("offers", [](Scene&) {
    json out = json::object();
    if (UIAdPanel* offer = UIAdPanel::Ins()) {
      out["showing"] = offer->IsShowing();
      out["rolled"] = offer->WatchedAd();
      out["next_check"] = FormatUtc(offer->NextCheck());
      json prizes = json::array();
      for (size_t i = 0; i < offer->LootPools.size(); ++i) prizes.push_back(offer->GoldPrize(i));
      out["gold_prizes"] = prizes;
      json rolled = json::array();
      for (const RolledLootInfo& r : offer->Rolled()) rolled.push_back({{"name", r.Name()}, {"amount", r.Amount()}});
      out["waiting"] = rolled;
    }
    if (UIBugAdsPanel* bug = UIBugAdsPanel::Ins()) {
      out["bug_offer_showing"] = bug->IsShowing();
      out["bug_offers_claimed"] = bug->Claimed();
    }
    return out;
  });
}

}  // namespace ev
