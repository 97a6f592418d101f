// The headless runner's view of production: the station, collect and claim commands (each
// does what the screen's button does) and the "production" and "offline" report sections.
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/statistic_manager.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "production/crafting_processor.h"
#include "production/drone.h"
#include "production/processor.h"
#include "production/resource_pile.h"
#include "production/resource_pile_manager.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"

namespace ev {

namespace {
using json = nlohmann::json;

// Logs each failure under the command's name, so callers can simply return on nullptr.
Processor* StationOf(const json& value, const char* command) {
  // Tested first because get<std::string>() throws on a value of another type.
  if (!value.is_string()) {
    Log::Warning(std::string("Script: ") + command + " needs a station TypeID");
    return nullptr;
  }
  Processor* p = Processor::Find(value.get<std::string>());
  if (!p) Log::Warning(std::string("Script: ") + command + ": no station " + value.get<std::string>());
  return p;
}

// An empty queue is reported as an empty array, as CheckActiveEntries gives nullptr for it.
json StationReport(const Processor& p) {
  json queue = json::array();
  if (const TimeKeeper::Queue* q = p.CheckActiveEntries())
    for (size_t i = 0; i < q->size(); ++i) {
      const TimeData& t = (*q)[i];
      json e = {{"duration", t.ScaledDuration}, {"finished", t.HasFinished}};
      // Only the head run carries its remaining time, turned from milliseconds into seconds: 2500
      // becomes 2.5, and an overdue run shows 0 instead of a negative number.
      if (i == 0) e["time_left"] = std::max(0.0, t.TimeRemaining / 1000.0);
      queue.push_back(e);
    }
  // A limit of -1 means there is none, while max_count is a real number from 0 to 1000 in either
  // case.
  json out = {{"name", p.Name},
              {"available", p.IsAvailable},
              {"length", p.QueueLength()},
              {"limit", p.GetMaxAllowedEntries()},
              {"max_count", p.MaxCount()},
              {"fresh_run", p.FreshRunSeconds()},
              {"queue", queue}};
  // The text is the one left by the station's last availability check; nothing is recomputed for
  // the report. The pointer cast gives null for other kinds of station, which leaves the key out.
  if (dynamic_cast<const CraftingProcessor*>(&p)) out["requirements"] = p.RequirementsText();
  if (p.HasContentError()) out["content_error"] = true;
  return out;
}

// Gathers one statistic type into an object keyed by ID. For REFINED the crafting stations use
// their TypeID as that ID, so these keys match the ones under "stations".
json StatisticsOf(StatisticManager::StatisticTypes type) {
  json out = json::object();
  for (const StatisticManager::Statistic& s : StatisticManager::Wrapper().statistics)
    if (s.Type == type) out[s.ID] = s.Value;
  return out;
}

json ProductionReport() {
  json stations = json::object();
  // Covers every registered station, also closed and disabled ones. Stations sharing a TypeID
  // share a key, and the later one is shown.
  for (const Processor* p : Processor::All()) stations[p->TypeID] = StationReport(*p);
  json out = {{"stations", stations},
              {"statistics", {{"REFINED", StatisticsOf(StatisticManager::StatisticTypes::REFINED)},
                              {"MINED", StatisticsOf(StatisticManager::StatisticTypes::MINED)}}}};
  // Without a pile manager the "piles" and "drones" keys are left out altogether, which differs
  // from a manager with empty lists.
  if (const ResourcePileManager* m = ResourcePileManager::Ins()) {
    int standing = 0;
    const auto piles = m->CurrentPiles();
    json placed = json::array();
    for (const ResourcePile* p : piles) {
      // Broken piles stay in the list and in the placed count: 5 piles with 2 broken give placed 5
      // and standing 3.
      if (p->Standing()) ++standing;
      placed.push_back({{"kind", p->ID}, {"x", p->Position().x}, {"y", p->Position().y},
                        {"health", p->GetCurHealth()}, {"standing", p->Standing()}});
    }
    out["piles"] = {{"placed", piles.size()}, {"standing", standing}, {"kinds", m->Kinds().size()}, {"list", placed}};
    json drones = json::array();
    // Empty slots and drones whose node is switched off are skipped, so the list can be shorter
    // than the manager's own.
    for (const Drone* d : m->Drones)
      if (d && d->GetNode().ActiveSelf())
        drones.push_back({{"x", d->GetNode().Position2D().x}, {"y", d->GetNode().Position2D().y},
                          {"parked", d->IsParked()}, {"in_range", d->IsInRange()}, {"hits", d->HitsMade()}});
    const Rect v = m->ViewArea();
    out["drones"] = {{"active", m->ActiveDroneCount()}, {"target", m->ActiveDroneTarget()}, {"list", drones},
                     {"view", {v.x, v.y, v.width, v.height}}};
  }
  return out;
}

json OfflineReport() {
  // The stored values come first because they are reported even when the panel does not exist.
  PreferenceStore& prefs = PreferenceStore::Current();
  json out = {{"lastTimePlayed", prefs.GetString(UIOfflineGains::kLastTimePlayedKey, "")},
              {"acceptedOfflineGains", prefs.GetInt(UIOfflineGains::kAcceptedKey, 1)}};
  const UIOfflineGains* g = UIOfflineGains::Ins();
  if (!g) return out;
  out["open"] = g->IsOpen;
  out["cap_seconds"] = g->CapSeconds();
  // Amounts, timer and flags are written only while the panel is open, so a reader must expect
  // these keys to be absent.
  if (g->IsOpen) {
    json shown = json::object();
    // Keyed by resource name; a record without a type has no name to file it under and is passed
    // over.
    for (const ResourceData& r : g->Shown)
      if (r.Type) shown[r.Type->name] = r.Amount;
    out["shown"] = shown;
    out["timer"] = g->TimerText;
    out["cap_reached"] = g->CapReached;
    out["doubled"] = g->doubled;
  }
  return out;
}
}  // namespace

// The commands and sections look up stations, managers and panels when they run, so registering
// needs none of them to exist yet.
void RegisterProductionHooks(RunnerHooks& hooks) {
  // {"queue": "TypeID"} presses the station's queue button once; with "count": n the
  // add-maximum button queues up to n runs (no more than the queue and the inputs allow).
  hooks.AddScriptCommand("queue", [](const json& c, ScriptContext&) {
    Processor* p = StationOf(c["queue"], "queue");
    if (!p) return;
    // The presence of "count" alone picks the button: even a count of 1 goes through QueueEntries
    // and its batch test, not through QueueEntry.
    const bool batch = c.contains("count");
    // A fraction is cut, so 2.9 asks for 2, and a count that is not a number asks for 1. Zero or
    // less queues nothing.
    const int asked = batch && c["count"].is_number() ? static_cast<int>(c["count"].get<double>()) : 1;
    const int queued = batch ? p->QueueEntries(asked) : (p->QueueEntry() ? 1 : 0);
    Log::Info("Script: queued " + std::to_string(queued) + " run(s) at " + p->TypeID + ", " +
              std::to_string(p->QueueLength()) + " in its queue");
  });
  // {"collect": "TypeID"}: the collect button of a manual station.
  hooks.AddScriptCommand("collect", [](const json& c, ScriptContext&) {
    Processor* p = StationOf(c["collect"], "collect");
    if (!p) return;
    // CollectHead returns no result, so success is read from the queue: a drop from 3 to 2 is
    // logged as done, an unchanged length as nothing ready.
    const int before = p->QueueLength();
    p->CollectHead();
    Log::Info("Script: collect at " + p->TypeID + (p->QueueLength() < before ? " done" : ": nothing ready"));
  });
  // {"claim_offline": true}: the panel's buttons in their order, double then claim.
  hooks.AddScriptCommand("claim_offline", [](const json& c, ScriptContext&) {
    UIOfflineGains* g = UIOfflineGains::Ins();
    // A value of false, or one that is not a boolean, ends the command without a log line.
    if (!c["claim_offline"].is_boolean() || !c["claim_offline"].get<bool>()) return;
    if (!g || !g->IsOpen) return Log::Info("Script: claim_offline, but no earnings are shown");
    // Doubling is tried only when the panel offers it; the claim follows either way.
    if (g->DoubleOffered) g->Double();
    g->Claim();
    Log::Info("Script: earnings while away claimed");
  });
  hooks.AddReportSection("production", [](Scene&) { return ProductionReport(); });
  hooks.AddReportSection("offline", [](Scene&) { return OfflineReport(); });
}

}  // namespace ev
