// Puts the tap manager and the field's tap attack into the game scene. Both come from
// authored templates when the content has them; the manager falls back to its defaults.
#include "app/scene_assembly.h"
#include "combat/tapping/tap_manager.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

namespace {
EV_SCENE_STEP(610, "tap manager", [](Scene& scene, AssetDatabase& db) {
  if (!scene.FindObjectOfType<TapManager>(true)) {
    if (auto* p = db.Get<Prefab>("P_TapManager")) scene.Instantiate(*p);
    else scene.CreateNode("TapManager")->AddComponent<TapManager>();
  }
  if (auto* p = db.Get<Prefab>("P_TapAttack")) scene.Instantiate(*p);
});
}  // namespace

}  // namespace ev
