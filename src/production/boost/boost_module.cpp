// The boost part of the game scene: the buff manager first (every stat read consults it),
// then the generator whose level buffs it restores, the bug field and the speed-up.
// Commands: {"generator": "power_up"|"skip", "seconds": n}, {"tap_bug": true},
// {"speed_up": true}, {"rush": "TypeID", "amount": n}. Sections: "buffs", "generator", "bugs".
#include "production/boost/boost_module.h"

#include "core/helper.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/manager_factory.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/process_reset.h"
#include "production/boost/ad_manager.h"
#include "production/boost/bug_manager.h"
#include "production/boost/generator_manager.h"
#include "production/boost/glow_bat.h"
#include "production/boost/rush_item.h"
#include "production/boost/speed_up_boost.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"

namespace ev {

namespace {

// time_left is the raw number and shown the same time as formatted text. Without a buff manager
// the section is an empty array.
json BuffsReport() {
  json out = json::array();
  if (TempBuffManager* tb = TempBuffManager::Ins())
    for (const auto& i : tb->ActiveBuffs())
      out.push_back({{"id", i.TempBuff->ID},
                     {"stat", i.TempBuff->BonusStat.Type->name},
                     {"value", i.TempBuff->BonusStat.Value},
                     {"time_left", i.TimeLeft},
                     {"shown", Helper::FormatTime(i.TimeLeft, true, false)}});
  return out;
}

// Without a generator the section is an empty object. The level is BuffCount, where 0 means not
// running, and the rate is then 0 too.
json GeneratorReport() {
  GeneratorManager* g = GeneratorManager::Ins();
  if (!g) return json::object();
  return {{"level", g->BuffCount},
          {"rate_per_minute", g->CurrentPowerRate},
          {"time_remaining", g->TimeRemaining},
          {"next_power_increase", g->NextPowerIncrease},
          {"end", FormatUtc(g->EndDate())}};
}

// The handlers capture nothing and look up their managers when they run, so no hook holds a
// pointer to a scene object that may be gone by then.
void RegisterHooks(RunnerHooks& hooks) {
  hooks.AddReportSection("buffs", [](Scene&) { return BuffsReport(); });
  hooks.AddReportSection("generator", [](Scene&) { return GeneratorReport(); });
  hooks.AddReportSection("bugs", [](Scene&) {
    BugManager* bm = BugManager::Ins();
    if (!bm) return json::object();
    json out = {{"created", bm->BugsCreated()}, {"tapped", bm->BugsTapped()}};
    // "flying" is left out when there is no bat, which tells that case from a bat that is resting.
    if (bm->GlowBatPtr) out["flying"] = bm->GlowBatPtr->IsActive();
    return out;
  });

  hooks.AddScriptCommand("generator", [](const json& c, ScriptContext&) {
    GeneratorManager* g = GeneratorManager::Ins();
    // The command's own key carries its argument. A value that is not a string becomes empty and
    // ends at the warning below, where get would have thrown.
    const std::string what = c["generator"].is_string() ? c["generator"].get<std::string>() : "";
    if (!g) return Log::Warning("Script: generator needs a generator in the game");
    if (what == "power_up") {
      // At the top level this extends the running time instead of raising the level, so the logged
      // level can stay the same.
      g->IncreasePower();
      return Log::Info("Script: generator at level " + std::to_string(g->BuffCount) + ", " +
                       std::to_string(g->TimeRemaining) + " s left");
    }
    if (what == "skip") {
      // The default is one hour. SkipTime pays whole minutes but moves the end by the full span:
      // 90 s pays 1 minute and takes 90 s off, as long as that much is left.
      const double seconds = c.value("seconds", 3600.0);
      g->SkipTime(seconds);
      return Log::Info("Script: generator skipped " + std::to_string(seconds) + " s, " +
                       std::to_string(g->TimeRemaining) + " s left");
    }
    Log::Warning("Script: generator takes \"power_up\" or \"skip\"");
  });
  // Presses on the bat where it flies now (a bat must be out).
  hooks.AddScriptCommand("tap_bug", [](const json&, ScriptContext&) {
    BugManager* bm = BugManager::Ins();
    GlowBat* bat = bm ? bm->GlowBatPtr : nullptr;
    if (!bat || !bat->IsActive()) return Log::Info("Script: tap_bug, but no bug is flying");
    // The press lands on the bat's own current position, so a script needs no coordinates.
    bat->TryTap(bat->GetNode().Position().xy());
    Log::Info("Script: tapped the bug");
  });
  hooks.AddScriptCommand("spawn_bug", [](const json&, ScriptContext&) {
    // This goes the same way as a scheduled spawn, so it counts in "created". The regular schedule
    // has its own wait and is not put back by it.
    if (BugManager* bm = BugManager::Ins()) bm->CreateBug();
  });
  hooks.AddScriptCommand("speed_up", [](const json&, ScriptContext&) {
    SpeedUpBoost* s = SpeedUpBoost::Ins();
    if (!s) return Log::Warning("Script: speed_up needs the speed-up in the game");
    // A refused press logs the caption, so the script's output shows the state the speed-up was
    // in.
    if (!s->Press()) return Log::Info("Script: speed_up not possible now (" + s->Caption() + ")");
    Log::Info("Script: game speed boosted for " + std::to_string(s->TimeRemaining()) + " s of wave play");
  });
  hooks.AddScriptCommand("rush", [](const json& c, ScriptContext&) {
    if (!c["rush"].is_string()) return Log::Warning("Script: rush needs a processor TypeID");
    const std::string id = c["rush"].get<std::string>();
    // The amount defaults to 1 run. The log gives the count that Rush returns, not the amount
    // asked for.
    const int n = RushItem::Rush(id, c.value("amount", 1));
    Log::Info("Script: rushed " + std::to_string(n) + " run(s) of " + id);
  });
}

}  // namespace

// Puts each manager on a node of its own. The generator and bug constructors accept null settings
// and keep their member defaults; the bug manager then has no prefab and makes no bat.
void InstallBoost(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  scene.CreateNode("TempBuffManager")->AddComponent<TempBuffManager>();
  scene.CreateNode("GeneratorManager")
      ->AddComponent<GeneratorManager>(FindSettings<GeneratorSettings>(db, "GeneratorManager"));
  scene.CreateNode("BugManager")->AddComponent<BugManager>(FindSettings<BugSettings>(db, "BugManager"));
  scene.CreateNode("SpeedUp")->AddComponent<SpeedUpBoost>(FindSettings<SpeedUpSettings>(db, "SpeedUp"));
  RegisterHooks(b.Runner());
}

}  // namespace ev

namespace ev {
namespace {
// The flag is static and outlives any scene, so rebuilding the scene would not put it back; the
// process reset does.
EV_PROCESS_RESET("boost", [] { AdManager::IsWatchingAd = false; });
}  // namespace
}  // namespace ev
