// Creates a few entities from a template at the entity or its target, while the registry
// allows more.
#pragma once
#include "combat/action.h"
#include "engine/math.h"

namespace ev {

class Prefab;

class A_SpawnEntity : public EntityActions::Action {
 public:
  const Prefab* EntityToSpawn = nullptr;
  Vec2 Amount{1, 1};  // whole numbers, both ends included
  float DelayBetweenSpawns = 0;
  int32_t SpawnLimit = -1;  // not read
  int32_t TargetType = 0;   // 0 the entity, 1 its current target
  Vec3 Offset{0, 0, 0};

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
};

}  // namespace ev
