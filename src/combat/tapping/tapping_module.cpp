#include "combat/tapping/tapping_module.h"

#include "combat/entity.h"
#include "combat/tapping/tap_manager.h"
#include "combat/tapping/targeted_skill_manager.h"
#include "engine/game_module.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

void InstallTapping(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  if (!scene.FindObjectOfType<TapManager>(true)) {
    if (auto* p = db.Get<Prefab>("P_TapManager")) scene.Instantiate(*p);
    else scene.CreateNode("TapManager")->AddComponent<TapManager>();
  }
  if (auto* p = db.Get<Prefab>("P_TapAttack")) scene.Instantiate(*p);
  // Keyed skills: what a key runs at the pointer is authored with the manager.
  if (!scene.FindObjectOfType<TargetedSkillManager>(true))
    if (auto* p = db.Get<Prefab>("P_TargetedSkillManager")) scene.Instantiate(*p);
}

}  // namespace ev
