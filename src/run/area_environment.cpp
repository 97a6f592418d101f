/*
 * Shows or hides a zone's scenery by comparing its AreaIndex with the current one, once at Start
 * and again on each zone change while enabled.
 */
#include "run/area_environment.h"

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "run/area_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(AreaEnvironment, "AreaEnvironment");

void AreaEnvironment::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  AreaIndex = JsonGet<int32_t>(f, "AreaIndex", AreaIndex);
  containerPath = JsonGet<std::string>(f, "Container", containerPath);
}

void AreaEnvironment::Awake() {
  if (!Container) Container = GetNode().Find(containerPath);
  if (!Container) Log::Warning("Scenery " + GetNode().name + " has no container " + containerPath);
}

void AreaEnvironment::OnEnable() {
  if (subscribed) return;
  token = Subscription(AreaManager::OnAreaChanged(), [this] { Refresh(); });
  subscribed = true;
}

void AreaEnvironment::OnDisable() {
  if (!subscribed) return;
  token.Reset();
  subscribed = false;
}

// Needed because AreaManager::Awake sets the stored zone without raising OnAreaChanged.
void AreaEnvironment::Start() { Refresh(); }

void AreaEnvironment::Refresh() {
  // Only the child container is switched, so this component stays active and can show it again.
  if (Container) Container->SetActive(AreaIndex == AreaManager::CurrentAreaIndex);
}

}  // namespace ev
