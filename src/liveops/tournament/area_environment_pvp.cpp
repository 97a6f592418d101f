/*
 * Turns the configured child paths into nodes in Awake and shows at most one of them, chosen again
 * by Refresh at Start and, while the component is enabled, whenever the area changes or the
 * tournament reports an update.
 */
#include "liveops/tournament/area_environment_pvp.h"

#include <algorithm>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "liveops/tournament/tournament_manager.h"
#include "run/area_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(AreaEnvironmentPvP, "AreaEnvironmentPvP");

void AreaEnvironmentPvP::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  containerPaths = JsonGet<std::vector<std::string>>(f, "Containers", {});
}

void AreaEnvironmentPvP::Awake() {
  Containers.clear();
  for (const std::string& path : containerPaths) {
    if (Node* n = GetNode().Find(path)) {
      Containers.push_back(n);
    } else {
      Log::Warning("Tournament scenery " + GetNode().name + " has no container " + path);
    }
  }
}

void AreaEnvironmentPvP::OnEnable() {
  zoneWatch = Subscription(AreaManager::OnAreaChanged(), [this] { Refresh(); });
  tournamentWatch = Subscription(TournamentManager::OnEventUpdated(), [this] { Refresh(); });
}

void AreaEnvironmentPvP::OnDisable() {
  zoneWatch.Reset();
  tournamentWatch.Reset();
}

void AreaEnvironmentPvP::Start() { Refresh(); }

void AreaEnvironmentPvP::Refresh() {
  // Everything is hidden first, so the early return below leaves no scenery showing and a new pick
  // never joins the old one.
  for (Node* n : Containers) n->SetActive(false);
  TournamentManager* tm = TournamentManager::Ins();
  if (!tm || Containers.empty() || AreaManager::CurrentAreaIndex != tm->TournamentAreaID) return;
  // With three containers, 5 gives 2 and -1 gives 0. The empty check above keeps the upper bound
  // from dropping below 0, which std::clamp does not allow.
  const int pick = std::clamp<int>(tm->GetBackgroundID(), 0, static_cast<int>(Containers.size()) - 1);
  Containers[static_cast<size_t>(pick)]->SetActive(true);
}

}  // namespace ev
