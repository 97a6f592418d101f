/*
 * Draws a number of entities to create and places them one by one, optionally with a pause after
 * each. Execute asks EntityManager before every spawn, so a burst stops early once no more are
 * allowed.
 */
#include "combat/actions/a_spawn_entity.h"

#include <cmath>

#include "combat/combat_json.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_ACTION(A_SpawnEntity, "A_SpawnEntity");

void A_SpawnEntity::LoadFields(const json& f, AssetDatabase& db) {
  EntityToSpawn = db.Ref<Prefab>(f, "EntityToSpawn", name);
  if (!EntityToSpawn) Log::Warning("A_SpawnEntity " + name + " has no entity template; it spawns nothing");
  Amount = combat_json::V2(f, "Amount", Amount);
  DelayBetweenSpawns = JsonGet<float>(f, "DelayBetweenSpawns", 0.0f);
  SpawnLimit = JsonGet<int32_t>(f, "SpawnLimit", -1);
  TargetType = JsonGet<int32_t>(f, "TargetType", 0);
  Offset = combat_json::V3(f, "Offset", Offset);
}

Routine A_SpawnEntity::Execute(Entity* entity, Skill*) {
  if (!entity || !EntityToSpawn) co_return;
  const int lo = static_cast<int>(std::lround(Amount.x)), hi = static_cast<int>(std::lround(Amount.y));
  // The upper bound of Range is excluded, hence the +1: an Amount of (1,3) calls Range(1, 4) and
  // gives 1, 2 or 3.
  const int n = Random::Range(lo, hi + 1);
  Scene& scene = entity->GetScene();
  Ref<Entity> self(entity);
  for (int i = 0; i < n; ++i) {
    auto* em = EntityManager::Ins();
    // Tested on each pass because the entity may vanish during the delay; self must be checked
    // before entity is used again below.
    if (!em || !em->AllowedToSpawn() || !self) break;
    Node* node = scene.Instantiate(*EntityToSpawn);
    if (TargetType == 1) {
      // Without a current target the new node stays where Instantiate put it, and Offset is not
      // applied.
      if (Entity* t = entity->CurrentTarget()) node->SetPosition(Vec3{t->Position(), 0} + Offset);
    } else if (TargetType == 0) {
      node->SetPosition(Vec3{entity->Position(), 0} + Offset);
    }
    // Counted at once, so the cap holds within one burst (it registers when it starts).
    if (auto* spawned = node->GetComponent<Entity>()) em->RegisterEntity(spawned);
    if (DelayBetweenSpawns > 0) co_await WaitForSeconds(DelayBetweenSpawns);
  }
}

}  // namespace ev
