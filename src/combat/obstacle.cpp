/*
 * Reads an obstacle's two distances from its prefab fields; a field left out keeps its default.
 */
#include "combat/obstacle.h"

#include "engine/asset_database.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(Obstacle, "Obstacle");

void Obstacle::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  Radius = JsonGet<float>(f, "Radius", Radius);
  AvoidanceRange = JsonGet<float>(f, "AvoidanceRange", AvoidanceRange);
}

}  // namespace ev
