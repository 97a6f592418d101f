// The fight loop's part of the headless runner: --idle, the --waves stop, one printed line
// per wave result (not with --quiet), the report sections and the zone / equip / unequip / idle script commands.
#include <cstdio>

#include "engine/app_options.h"
#include "engine/game_module.h"
#include "combat/entity.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/presentation/sprite_files.h"
#include "engine/scene.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/install_attribution.h"
#include "engine/services/review_prompt.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/enemy_sprites.h"
#include "run/game_manager.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "run/spawn_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"

namespace ev {

namespace {
// A plain token: a static Subscription would unsubscribe from an event already destroyed at exit.
Subscription resultLine;

// Builds the one-line summary from the last result and, when there is a win screen, its payout.
// The console line and the waves report share it, so both read the same.
std::string ResultLine(const GameManager& gm) {
  const GameManager::ResultInfo& r = gm.LastResult();
  const UIWinScreen* ws = gm.WinScreen;
  std::string payout;
  if (ws) {
    for (const ResourceData& d : ws->Payout()) {
      // Entries without a type or with nothing to pay are skipped; if none remain the line says
      // "nothing".
      if (!d.Type || d.Amount <= 0) continue;
      if (!payout.empty()) payout += ", ";
      char buf[64];
      // Rounds before printing, with halves going to the even number: 2.5 becomes 2 and 3.5
      // becomes 4.
      std::snprintf(buf, sizeof buf, "%.0f ", Helper::RoundHalfEven(d.Amount));
      // Falls back to the asset's own name when the resource has no display name.
      payout += buf + (d.Type->Name.empty() ? d.Type->name : d.Type->Name);
    }
  }
  if (payout.empty()) payout = "nothing";
  char line[512];
  // The output is limited to the buffer, so a very long payout list cuts the line short instead of
  // writing past it.
  std::snprintf(line, sizeof line, "result %d: wave %d %s, units released %d, payout %s, heroes alive %d, game time %.1f s",
                r.count, r.wave, r.won ? "won" : "lost", r.unitsReleased, payout.c_str(), r.heroesAlive, r.gameTime);
  return line;
}

// Without a HeroManager the result is an empty array, not null, so the report keeps its shape.
json RosterReport() {
  json out = json::array();
  HeroManager* hm = HeroManager::Ins();
  if (!hm) return out;
  for (const HeroInfo* h : hm->Roster())
    out.push_back({{"id", h->ID},
                   {"unlocked", hm->IsHeroUnlocked(h->ID)},
                   {"equipped", hm->IsHeroEquipped(h->ID)},
                   {"tier", hm->GetHeroTier(h->ID)},
                   {"tokens", hm->TokensOwned(h->ID)}});
  return out;
}

}  // namespace

void RegisterRunHooks(RunnerHooks& hooks) {
  // Bad enemy pictures are told at the start of every game, window or headless.
  hooks.AddSetup([](Scene&, const AppOptions& options) {
    const AreaManager* am = AreaManager::Ins();
    if (!am) return;
    SpriteFiles files(ResolveContentDir(options.contentDir) / "sprites");
    CheckEnemySprites(am->Areas, files);
  });
  hooks.AddSetup([](Scene&, const AppOptions& options) {
    GameManager* gm = GameManager::Ins();
    if (!gm) return;
    if (options.idle && !gm->IdleModeEnabled()) gm->ToggleIdleMode();
    resultLine.Reset();
    if (options.quiet) return;  // --quiet keeps the console to warnings
    resultLine = Subscription(GameManager::OnWaveWon(), [] {
      if (GameManager* g = GameManager::Ins()) std::printf("%s\n", ResultLine(*g).c_str());
      std::fflush(stdout);
    });
  });

  // --waves N: stop once N results are in and the last one has been paid.
  hooks.AddStopCondition([](Scene&, const AppOptions& options) {
    if (options.waves <= 0) return false;
    GameManager* gm = GameManager::Ins();
    if (!gm) return false;
    if (gm->LastResult().count < options.waves) return false;
    return !gm->WinScreen || gm->WinScreen->Claimed();
  });

  // {"zone": i}: the zone screen's button (requirements must be met and the zone open;
  // "force": true skips that, as the debug menu's zone loader does).
  hooks.AddScriptCommand("zone", [](const json& c, ScriptContext&) {
    AreaManager* am = AreaManager::Ins();
    if (!am || !c["zone"].is_number_integer()) return Log::Warning("Script: zone needs a zone index and a zone manager");
    const int index = c["zone"].get<int>();
    const HeroesAreaInfo* info = am->GetInfo(index);
    if (info && !c.value("force", false)) {
      if (const std::string closed = AreaManager::ClosedReason(index); !closed.empty())
        return Log::Info("Script: zone " + std::to_string(index) + " not entered: " + closed);
      if (!am->RequirementsHeld(index))
        return Log::Info("Script: zone " + std::to_string(index) + " not entered, requirements not met");
    }
    am->LoadArea(index);
    Log::Info("Script: zone now " + std::to_string(AreaManager::CurrentAreaIndex));
  });
  // {"wave": n}: the debug menu's wave setter (a tester's jump to a later wave; set before the
  // first frame, the first wave's groups are rolled for it).
  hooks.AddScriptCommand("wave", [](const json& c, ScriptContext&) {
    WaveManager* wm = WaveManager::Ins();
    if (!wm || !c["wave"].is_number_integer() || c["wave"].get<int>() < 1)
      return Log::Warning("Script: wave needs a wave number from 1 and a wave manager");
    wm->SetWave(c["wave"].get<int>(), 0);
    Log::Info("Script: wave now " + std::to_string(wm->GetWaveCurrent()));
  });
  // {"heroScreen": true}: opening the hero screen recalculates every hero's tier.
  hooks.AddScriptCommand("heroScreen", [](const json&, ScriptContext&) {
    if (HeroManager* hm = HeroManager::Ins()) hm->CalculateAllHeroTiers();
  });
  // {"equip": "heroID"}: the hero screen's equip button (the screen recalculates tiers first).
  hooks.AddScriptCommand("equip", [](const json& c, ScriptContext&) {
    HeroManager* hm = HeroManager::Ins();
    if (!hm || !c["equip"].is_string()) return Log::Warning("Script: equip needs a hero id and a roster");
    const std::string id = c["equip"].get<std::string>();
    hm->CalculateAllHeroTiers();
    const bool ok = hm->EquipHero(id);
    Log::Info("Script: equip " + id + (ok ? " done" : " refused"));
  });
  hooks.AddScriptCommand("unequip", [](const json& c, ScriptContext&) {
    HeroManager* hm = HeroManager::Ins();
    if (!hm || !c["unequip"].is_string()) return Log::Warning("Script: unequip needs a hero id and a roster");
    const std::string id = c["unequip"].get<std::string>();
    const bool ok = hm->UnequipHero(id);
    Log::Info("Script: unequip " + id + (ok ? " done" : " refused"));
  });
  hooks.AddScriptCommand("idle", [](const json& c, ScriptContext&) {
    GameManager* gm = GameManager::Ins();
    if (!gm || !c["idle"].is_boolean()) return Log::Warning("Script: idle needs true or false");
    if (gm->IdleModeEnabled() != c["idle"].get<bool>()) gm->ToggleIdleMode();
    Log::Info(std::string("Script: idle mode ") + (gm->IdleModeEnabled() ? "on" : "off"));
  });

  hooks.AddReportSection("waves", [](Scene& scene) {
    json out = json::object();
    out["scene_nodes"] = scene.NodeCount();
    WaveManager* wm = WaveManager::Ins();
    if (!wm) return out;
    out["current"] = wm->GetWaveCurrent();
    out["round"] = wm->GetWaveRound();
    out["highest"] = wm->GetWaveHighest();
    out["highest_per_prestige"] = wm->GetWaveHighestPerPrestige();
    out["highest_completed"] = wm->GetWaveHighestCompleted();
    out["highest_completed_per_prestige"] = wm->GetWaveHighestCompletedPerPrestige();
    if (GameManager* gm = GameManager::Ins()) {
      out["results"] = gm->LastResult().count;
      out["idle_mode"] = gm->IdleModeEnabled();
      if (gm->LastResult().count > 0) out["last_result"] = ResultLine(*gm);
      // The result screen's catch-up line for the last result ("" when it showed none).
      if (gm->LastResult().count > 0 && gm->WinScreen)
        out["last_result_catch_up"] = gm->WinScreen->catchUpVisible ? gm->WinScreen->TextCatchUp : "";
    }
    if (SpawnManager* spm = SpawnManager::Ins()) {
      out["units_released_this_wave"] = spm->ZombiesSpawnedThisWave;
      out["furthest_pos"] = spm->FurthestPos;
    }
    return out;
  });
  hooks.AddReportSection("zone", [](Scene&) {
    json out = json::object();
    AreaManager* am = AreaManager::Ins();
    if (!am) return out;
    out["index"] = AreaManager::CurrentAreaIndex;
    const HeroesAreaInfo* info = am->GetCurrentInfo();
    out["name"] = info ? info->Name : "";
    out["soft_currency"] = info && info->SoftCurrency ? info->SoftCurrency->name : "";
    out["zones"] = am->AreaCount();
    return out;
  });
  hooks.AddReportSection("heroes", [](Scene&) {
    json out = json::object();
    HeroManager* hm = HeroManager::Ins();
    if (!hm) return out;
    out["roster"] = RosterReport();
    out["equipped"] = hm->GetEquippedHeroIDs();
    if (!hm->UnknownUnlocked().empty() || !hm->UnknownEquipped().empty())
      out["saved, not in roster"] = {{"unlocked", hm->UnknownUnlocked()}, {"equipped", hm->UnknownEquipped()}};
    return out;
  });
  hooks.AddReportSection("services", [](Scene&) {
    return json{{"ads", AdMediationService::Current().Calls()},
                {"attribution", InstallAttributionService::Current().Calls()},
                {"review_preloads", ReviewPromptService::Current().Preloads()}};
  });
}

}  // namespace ev
