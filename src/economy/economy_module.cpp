// The economy's part of the game scene (the ledger, chest kinds, game speed and play time)
// and of the headless runner (the ledger report).
#include "economy/economy_module.h"

#include "engine/game_module.h"
#include "engine/manager_factory.h"
#include "economy/game_speed_manager.h"
#include "core/game_time_tracker.h"
#include "economy/gacha_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace ev {

namespace {
// Declared ahead because InstallEconomy calls it before its body appears; both unnamed blocks are
// the same namespace within one source file.
void RegisterHooks(RunnerHooks& hooks);
}  // namespace

void InstallEconomy(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  scene.CreateNode("ResourceManager")
      ->AddComponent<ResourceManager>(FindSettings<ResourceManagerSettings>(db, "ResourceManager"));
  scene.CreateNode("GachaManager")->AddComponent<GachaManager>(FindSettings<GachaSettings>(db, "GachaManager"));
  scene.CreateNode("GameSpeedManager")
      ->AddComponent<GameSpeedManager>(FindSettings<GameSpeedSettings>(db, "GameSpeedManager"));
  Node* clock = scene.CreateNode("GameTimeTracker");
  clock->AddComponent<GameTimeTracker>(false);
  clock->AddComponent<GameTimeTracker>(true);
  // The hooks can be registered at any point of the set-up, because the report looks the ledger up
  // when it runs and not when it is added.
  RegisterHooks(b.Runner());
}

namespace {
void RegisterHooks(RunnerHooks& hooks) {
  hooks.AddReportSection("ledger", [](Scene&) {
    json out = json::object();
    const ResourceManager* rm = ResourceManager::Ins();
    // A report taken while no ledger exists gives an empty object.
    if (!rm) return out;
    // Keyed by the stored name, which the ledger's loading keeps unique, so no amount overwrites
    // another.
    for (const ResourceData& r : rm->SaveWrapper.AvailableResources) out[r.TempID] = r.Amount;
    // The extra key appears only when the save held resources that the content lacks.
    if (!rm->UnknownStoredEntries().empty()) out["(kept, not in content)"] = rm->UnknownStoredEntries();
    return out;
  });
}
}  // namespace

}  // namespace ev
