// A zone's landmarks where the fight has its moments: a checkpoint wherever the spawner
// releases a tough group (the camera heights it climbs to) and the arena at the end level,
// where the boss group comes. Placed from the spawner's own heights, so they stay true when
// the climb is retuned.
//
// Prefab component "TrackLayout", fields: Checkpoint, Arena (prefabs made under this node),
// ArenaOffset (world units above the end level), CheckpointOffset.
#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/node.h"

namespace ev {

class Prefab;

class TrackLayout : public Component {
 public:
  const Prefab* Checkpoint = nullptr;
  const Prefab* Arena = nullptr;
  float ArenaOffset = 0;
  float CheckpointOffset = 0;

  const std::vector<Ref<Node>>& Checkpoints() const { return checkpoints; }
  Node* ArenaNode() const { return arena.Get(); }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;

 private:
  std::vector<Ref<Node>> checkpoints;
  Ref<Node> arena;
};

}  // namespace ev
