/*
 * Fills a game scene with the objects combat needs and registers a process reset that puts
 * combat's static settings back to their starting values. InstallCombat adds the text manager and
 * the pool only where the scene has none.
 */
#include "combat/combat_module.h"

#include "combat/entity_manager.h"
#include "combat/popoff_text_manager.h"
#include "combat/bombs/ui_bomb_button.h"
#include "combat/combat_context.h"
#include "combat/sound_rules.h"
#include "engine/game_module.h"
#include "engine/process_reset.h"
#include "engine/object_pool.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

namespace {
EV_PROCESS_RESET("combat", [] {
  CombatContext::Reset();
  PopoffTextManager::ShowDamageNumbers = true;
  UIBombButton::IsTutorialActive = nullptr;
  EntityManager::MaxEntities = 30;
  SoundRules::Reset();
});
}  // namespace

void InstallCombat(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  Node* node = nullptr;
  if (auto* prefab = b.Assets().Get<Prefab>("P_EntityManager")) node = scene.Instantiate(*prefab);
  // An instantiated prefab without the component still gets one on its own node; a bare node is
  // created only when nothing was instantiated.
  if (!node || !node->GetComponent<EntityManager>()) {
    if (!node) node = scene.CreateNode("EntityManager");
    node->AddComponent<EntityManager>();
  }
  if (!scene.FindObjectOfType<PopoffTextManager>(true)) scene.CreateNode("PopoffTextManager")->AddComponent<PopoffTextManager>();
  if (!scene.FindObjectOfType<ObjectPool>(true)) scene.CreateNode("ObjectPool")->AddComponent<ObjectPool>();
  Physics2D::Of(scene);
}

}  // namespace ev
