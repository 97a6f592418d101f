// The tournament zone's scenery: several alternative sceneries, of which the one the
// tournament's background number picks (clamped to the list) is shown while the current zone
// is the tournament's; all hidden otherwise.
//
// Prefab component "AreaEnvironmentPvP", fields: Containers [child paths].
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace ev {

class AreaEnvironmentPvP : public Component {
 public:
  std::vector<Node*> Containers;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Refresh();

 private:
  std::vector<std::string> containerPaths;
  Subscription zoneWatch, tournamentWatch;
};

}  // namespace ev
