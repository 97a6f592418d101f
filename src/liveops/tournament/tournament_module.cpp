/*
 * Wires the tournament manager into a game scene and exposes it to scripts and reports.
 * InstallTournament creates the manager and the tournament's prefabs, then registers three hooks
 * with the runner. The setup hook hands the manager its service address, the script hook turns a
 * word into a join, leave, claim or check, and the report hook copies the manager's state into
 * JSON. The hooks look the manager up again when they run and tolerate its absence. Both the
 * command and the report settle the service traffic before they read state.
 */
#include "liveops/tournament/tournament_module.h"

#include <nlohmann/json.hpp>

#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/manager_factory.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "liveops/tournament/tournament_manager.h"

namespace ev {

namespace {

using Status = TournamentManager::EventStatusTypes;

nlohmann::json Report() {
  nlohmann::json out = nlohmann::json::object();
  TournamentManager* tm = TournamentManager::Ins();
  // Without a manager the section is an empty object, so a reader must not count on any key being
  // there.
  if (!tm) return out;
  tm->SettleTraffic(5.0);
  const auto& rec = tm->Record();
  const TournamentManager::EventData* ev = tm->GetCurrentEventData();
  out["status"] = TournamentManager::StatusName(tm->EventStatus);
  out["online"] = tm->IsOnline();
  out["backend"] = tm->IsOnline() ? tm->BackendUrl() : "offline";
  out["logged_in"] = tm->IsLoggedIn;
  out["event"] = ev ? ev->EventName : "";
  out["definition"] = tm->CurrentEventID;
  out["window_open"] = tm->IsEventRunning();
  out["start"] = FormatUtc(tm->StartTime());
  out["end"] = FormatUtc(tm->EndTime());
  // Asks the manager, while "joined" below reads the flag stored in the record; the two are
  // reported side by side because they come from different places.
  out["participating"] = tm->JoinedEvent();
  out["joined"] = rec && rec->JoinedEvent;
  out["claimed"] = rec && rec->ClaimedRewards;
  out["place"] = tm->CurrentPlace;
  out["total_places"] = tm->TotalPlaces();
  out["percentile"] = tm->CurrentPercentile;
  out["band"] = tm->CurrentBandText();
  out["highest_submitted"] = rec ? rec->HighestWaveSubmitted : 0;
  out["leaderboard"] = rec ? rec->LeaderboardID : "";
  out["reward_screen"] = tm->RewardScreenOffered();
  return out;
}

void Command(const nlohmann::json& c, ScriptContext&) {
  TournamentManager* tm = TournamentManager::Ins();
  // A value that is not text becomes an empty word, which matches no branch and ends in the usage
  // warning.
  const std::string what = c["tournament"].is_string() ? c["tournament"].get<std::string>() : "";
  if (!tm) return Log::Warning("Script: tournament needs a tournament manager");
  // The player acts on what the screens show once the service has answered.
  tm->SettleTraffic();
  if (what == "join") {
    // A refused join is logged with the status and login state, then still runs on to the final
    // settling.
    const bool ok = tm->JoinEvent();
    Log::Info(std::string("Script: tournament join ") + (ok ? "done" : "refused (status " +
                                                                           std::string(TournamentManager::StatusName(tm->EventStatus)) +
                                                                           (tm->IsLoggedIn ? "" : ", not logged in") + ")"));
  } else if (what == "leave") {
    if (!tm->JoinedEvent()) return Log::Info("Script: tournament leave refused (not playing a tournament)");
    tm->LeaveEvent(false);
    Log::Info("Script: tournament left early");
  } else if (what == "claim") {
    // The reward panel's claim button: only there once the tournament is over and unclaimed.
    if (!tm->RewardScreenOffered()) return Log::Info("Script: tournament claim refused (no reward to claim)");
    // The same call as leaving early, but with true: this is the path that claims the prizes.
    tm->LeaveEvent(true);
    Log::Info("Script: tournament prizes claimed");
  } else if (what == "check") {
    tm->CheckEventData(true);
  } else {
    return Log::Warning("Script: tournament wants join, leave, claim or check");
  }
  // Settles what the command itself set off, so the next script step sees the result. Refused
  // commands that returned above skip this.
  tm->SettleTraffic();
}

}  // namespace

void InstallTournament(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  CreateManager<TournamentManager>(scene, db, "P_TournamentManager", "TournamentManager");
  // Scenery is found by component, not by name, so each prefab carrying it is instantiated.
  for (const Prefab* p : db.All<Prefab>())
    if (p->FindComponent("AreaEnvironmentPvP")) scene.Instantiate(*p);
  // The tournament's own stations (their queues are cleared when the prizes are claimed).
  if (const Prefab* stations = db.Get<Prefab>("P_TournamentStations")) scene.Instantiate(*stations);

  // Before the first frame, where the manager logs in: this run's address, else the setting.
  b.Runner().AddSetup([](Scene&, const AppOptions& options) {
    TournamentManager* tm = TournamentManager::Ins();
    if (!tm) return;
    std::string url = PreferenceStore::Current().GetString(TournamentManager::kBackendUrlKey, "");
    // A run option beats the stored setting, and "off" empties the address for this run without
    // writing to the preferences.
    if (options.backendUrl) url = *options.backendUrl == "off" ? "" : *options.backendUrl;
    tm->SetBackendUrl(url);
  });
  b.Runner().AddScriptCommand("tournament", Command);
  b.Runner().AddReportSection("tournament", [](Scene&) { return Report(); });
}

}  // namespace ev
