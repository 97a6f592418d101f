#include "debug/debug_module.h"

#include <algorithm>

#include "debug/autoplayer.h"
#include "debug/debug_actions.h"
#include "debug/debug_menu.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/wall_clock.h"
#include "run/game_manager.h"

namespace ev {

namespace {
// --autoplay STRATEGY: the autoplayer plays the game scene; results claim themselves as in
// idle mode, so a run needs no other input.
void StartAutoplayer(Scene& scene, const AppOptions& options) {
  if (options.autoplay.empty()) return;
  const auto known = AutoplayStrategies();
  if (std::find(known.begin(), known.end(), options.autoplay) == known.end()) {
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    Log::Warning("Unknown autoplay strategy " + options.autoplay + " (known: " + list + "); playing without it");
    return;
  }
  auto* player = scene.CreateNode("Autoplayer")->AddComponent<Autoplayer>();
  player->Strategy = options.autoplay;
  player->Moves = AutoplayMoves(options.autoplay);
  player->PrintLines = !options.quiet;
  if (GameManager* gm = GameManager::Ins(); gm && !gm->IdleModeEnabled()) gm->ToggleIdleMode();
}

// A plain release start never has the menu: it is not even built.
void CreateDebugMenu(Scene& scene, const AppOptions& options) {
  if (!options.debug && !options.debugBuild) return;
  if (scene.FindObjectOfType<DebugMenu>(true)) return;
  AssetDatabase* db = AssetDatabase::Current();
  DebugMenu::Create(scene, db ? db->Get<DebugMenuSettings>("DebugMenu") : nullptr);
}

void Say(const std::string& command, const DebugOutcome& o) {
  if (o.done) Log::Info("Script: " + command + ": " + o.message);
  else Log::Warning("Script: " + command + ": " + o.message);
}

// {"<command>": {"ID": amount, ...}}: one action per entry.
void ForEachAmount(const json& c, const std::string& command, DebugOutcome (*action)(const std::string&, double)) {
  const json& g = c[command];
  if (!g.is_object() || g.empty()) return Log::Warning("Script: " + command + " needs {\"ID\": amount, ...}");
  for (auto& [id, amount] : g.items()) {
    if (!amount.is_number()) {
      Log::Warning("Script: " + command + " of " + id + " skipped (no amount)");
      continue;
    }
    Say(command, action(id, amount.get<double>()));
  }
}

bool IsTrue(const json& c, const char* key) { return c[key].is_boolean() && c[key].get<bool>(); }

void RegisterHooks(RunnerHooks& hooks) {
  hooks.AddSetup(StartAutoplayer);
  hooks.AddSetup(CreateDebugMenu);
  hooks.AddReportSection("autoplay", [](Scene& scene) -> nlohmann::json {
    Autoplayer* player = scene.FindObjectOfType<Autoplayer>(true);
    return player ? player->Report() : nlohmann::json();
  });
  // Frame times stay out: two runs with one seed must give the same report.
  hooks.AddReportSection("debug", [](Scene& scene) -> nlohmann::json {
    json out = json::object();
    DebugMenu* menu = scene.FindObjectOfType<DebugMenu>(true);
    out["menu"] = menu != nullptr;
    out["real_clock_shift_s"] = RealWallClock::ShiftSeconds();
    if (!menu) return out;
    out["open"] = menu->IsOpen();
    out["asking"] = menu->Asking();
    out["message"] = menu->Message();
    out["frame_timing_shown"] = menu->FrameTimingShown();
    json keys = json::object();
    for (const DebugMenu::Shortcut& s : menu->Shortcuts()) keys[s.key] = s.what;
    out["shortcuts"] = keys;
    return out;
  });

  // {"grant": {"RT_...": amount, ...}}: adds to the ledger (no multiplier).
  hooks.AddScriptCommand("grant", [](const json& c, ScriptContext&) { ForEachAmount(c, "grant", DebugActions::Grant); });
  // {"grant_exp": {"SKT_...": amount, ...}}: experience for research tracks.
  hooks.AddScriptCommand("grant_exp", [](const json& c, ScriptContext&) {
    ForEachAmount(c, "grant_exp", DebugActions::GrantExperience);
  });
  // {"grant_prestige": "SKT_..."}: the track's next prestige now.
  hooks.AddScriptCommand("grant_prestige", [](const json& c, ScriptContext&) {
    if (!c["grant_prestige"].is_string()) return Log::Warning("Script: grant_prestige needs a research track name");
    Say("grant_prestige", DebugActions::GrantPrestige(c["grant_prestige"].get<std::string>()));
  });
  // {"time_away": seconds}: the menu's time away; unlike the runner's advance_clock it also
  // moves the window's real clock, and refuses what a player could not spend away.
  hooks.AddScriptCommand("time_away", [](const json& c, ScriptContext& ctx) {
    if (!c["time_away"].is_number()) return Log::Warning("Script: time_away needs seconds");
    Say("time_away", DebugActions::AddOfflineTime(ctx.scene, c["time_away"].get<double>()));
  });
  hooks.AddScriptCommand("complete_task", [](const json& c, ScriptContext&) {
    if (IsTrue(c, "complete_task")) Say("complete_task", DebugActions::CompleteCurrentTask());
  });
  // The game starts afresh after the frame (the store is kept aside first).
  hooks.AddScriptCommand("reset_progress", [](const json& c, ScriptContext&) {
    if (IsTrue(c, "reset_progress")) Say("reset_progress", DebugActions::ResetProgress());
  });
  hooks.AddScriptCommand("delete_data", [](const json& c, ScriptContext&) {
    if (IsTrue(c, "delete_data")) Say("delete_data", DebugActions::DeleteStoredData());
  });
}
}  // namespace

void InstallDebug(GameSceneBuilder& b) { RegisterHooks(b.Runner()); }

}  // namespace ev
