// A tap that strikes: on every tap its proxy entity (PLAYER faction, made from a template
// when the object is created) moves to this object's position, raised by ZOffset, and runs
// SkillOnTap; the skill's own attack decides the damage from the proxy's stats.
// Prefab component "TapableAttack": the Tapable fields, SkillOnTap, FakeEntity (prefab), ZOffset.
#pragma once
#include "combat/tapping/tapable.h"
#include "engine/node.h"

namespace ev {

class Entity;
class Skill;
class Prefab;

class TapableAttack : public Tapable {
 public:
  Skill* SkillOnTap = nullptr;
  const Prefab* FakeEntityTemplate = nullptr;
  float ZOffset = 0;

  void Tap(int damage) override;
  Entity* Proxy() const { return proxy.Get(); }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  Ref<Entity> proxy;
};

}  // namespace ev
