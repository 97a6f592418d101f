#include "production/production_module.h"

#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/manager_factory.h"
#include "engine/prefab.h"
#include "engine/process_reset.h"
#include "engine/scene.h"
#include "production/resource_pile.h"
#include "production/resource_pile_manager.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"

namespace ev {

void RegisterProductionHooks(RunnerHooks& hooks);  // production_hooks.cpp

// The hooks production hands to others point into a game scene: none survives the run.
EV_PROCESS_RESET("production hooks", [] { ResourcePile::SetHarvestCaster(nullptr); });

void InstallProduction(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  // The keeper before the stations: each station loads its queue into it when it starts.
  CreateManager<TimeKeeper>(scene, db, "P_TimeKeeper", "TimeKeeper");
  if (const Prefab* stations = db.Get<Prefab>("P_ProductionStations")) scene.Instantiate(*stations);
  else Log::Warning("No prefab P_ProductionStations in the content; there is nothing to refine or craft");
  CreateManager<ResourcePileManager>(scene, db, "P_ResourcePileManager", "ResourcePileManager");
  CreateManager<UIOfflineGains>(scene, db, "P_UIOfflineGains", "UIOfflineGains");
  RegisterProductionHooks(b.Runner());
}

}  // namespace ev
