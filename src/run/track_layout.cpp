/*
 * Reads two prefabs and two offsets, then on Start places one node per checkpoint height of the
 * spawner and one at its end level, all as children of this node. The heights are read only once,
 * so the spawner must be up by then.
 */
#include "run/track_layout.h"

#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "run/spawn_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(TrackLayout, "TrackLayout");

void TrackLayout::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Checkpoint = db.Ref<Prefab>(f, "Checkpoint", "TrackLayout");
  Arena = db.Ref<Prefab>(f, "Arena", "TrackLayout");
  ArenaOffset = JsonGet<float>(f, "ArenaOffset", ArenaOffset);
  CheckpointOffset = JsonGet<float>(f, "CheckpointOffset", CheckpointOffset);
}

void TrackLayout::Start() {
  SpawnManager* spawner = SpawnManager::Ins();
  if (!spawner) return Log::Warning("Track " + GetNode().name + " has no spawner to take its heights from");
  Scene& scene = GetScene();
  if (Checkpoint)
    for (float y : spawner->CheckpointHeights())
      if (Node* n = scene.Instantiate(*Checkpoint, &GetNode())) {
        // Local to this node: height 20 with an offset of 1.5 gives y 21.5.
        n->SetLocalPosition({0, y + CheckpointOffset, 0});
        checkpoints.emplace_back(n);
      }
  if (Arena)
    if (Node* n = scene.Instantiate(*Arena, &GetNode())) {
      n->SetLocalPosition({0, static_cast<float>(spawner->EndYLevel) + ArenaOffset, 0});
      arena.Reset(n);
    }
}

}  // namespace ev
