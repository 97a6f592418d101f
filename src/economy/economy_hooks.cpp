// The economy's part of the game scene (the ledger, chest kinds, game speed and play time)
// and of the headless runner (the ledger report and the grant cheat).
#include "app/headless_hooks.h"
#include "app/scene_assembly.h"
#include "core/game_speed_manager.h"
#include "core/game_time_tracker.h"
#include "economy/gacha_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace ev {

namespace {
// Returns null when the content has no asset of that name, after a warning. The constructors that
// receive it accept null and keep their member defaults, so the scene is still built without the
// settings.
template <class Settings>
const Settings* FindSettings(AssetDatabase& db, const std::string& name) {
  const Settings* s = db.Get<Settings>(name);
  if (!s) Log::Warning("No " + name + " settings in the content; using empty defaults");
  return s;
}

EV_SCENE_STEP(100, "economy: ledger", [](Scene& scene, AssetDatabase& db) {
  scene.CreateNode("ResourceManager")
      ->AddComponent<ResourceManager>(FindSettings<ResourceManagerSettings>(db, "ResourceManager"));
  scene.CreateNode("GachaManager")->AddComponent<GachaManager>(FindSettings<GachaSettings>(db, "GachaManager"));
});

EV_SCENE_STEP(120, "economy: game speed and play time", [](Scene& scene, AssetDatabase& db) {
  scene.CreateNode("GameSpeedManager")
      ->AddComponent<GameSpeedManager>(FindSettings<GameSpeedSettings>(db, "GameSpeedManager"));
  Node* clock = scene.CreateNode("GameTimeTracker");
  // Both trackers sit on the same node and differ only in this constructor flag.
  clock->AddComponent<GameTimeTracker>(false);
  clock->AddComponent<GameTimeTracker>(true);
});

EV_HEADLESS_HOOKS([] {
  HeadlessHooks::AddReportSection("ledger", [](Scene&) {
    json out = json::object();
    const ResourceManager* rm = ResourceManager::Ins();
    // Without a ledger the section is an empty object, not an error.
    if (!rm) return out;
    for (const ResourceData& r : rm->SaveWrapper.AvailableResources) out[r.TempID] = r.Amount;
    // Stored amounts whose resource the content no longer has go under their own key, and only
    // when there are some.
    if (!rm->UnknownStoredEntries().empty()) out["(kept, not in content)"] = rm->UnknownStoredEntries();
    return out;
  });
  // {"grant": {"RT_...": amount, ...}}: adds to the ledger as the cheat menu does (no multiplier).
  HeadlessHooks::AddScriptCommand("grant", [](const json& c, ScriptContext&) {
    const json& g = c["grant"];
    ResourceManager* rm = ResourceManager::Ins();
    AssetDatabase* db = AssetDatabase::Current();
    // A grant that is not an object, or a run without a ledger or asset database, drops the whole
    // command before anything is added.
    if (!g.is_object() || !rm || !db) return Log::Warning("Script: grant needs {\"RT_...\": amount} and a ledger");
    for (auto& [id, amount] : g.items()) {
      ResourceType* type = db->Get<ResourceType>(id);
      // A bad entry is skipped on its own; the others in the same command are still granted.
      if (!type || !amount.is_number()) {
        Log::Warning("Script: grant of " + id + " skipped (unknown resource or no amount)");
        continue;
      }
      // The update event is raised but the stat multipliers stay out. AddResource still rounds, so
      // an amount of 10.4 adds 10.
      rm->AddResource(type, amount.get<double>(), true, false, false);
    }
  });
});
}  // namespace

}  // namespace ev
