// A scene with the combat registry, the floating numbers and the physics world, the stat
// types the combat rules read, and a quick way to make units from component fields.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "combat/popoff_text_manager.h"
#include "combat/skill.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "support/scene_fixture.h"

namespace ev::test {

class CombatFixture : public SceneFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  StatType* ST(const std::string& name) { return Assets().Get<StatType>(name); }
  // A unit from an "Entity"-like component description (type defaults to "Entity"), with a
  // circle collider of the radius and an EntityAnimator. Started by the next Step().
  Entity* MakeUnit(nlohmann::json fields, Vec2 pos, float radius = 0.5f, bool withCollider = true,
                   bool withAnimator = true);
  // {"Type": name, "Value": v}
  static nlohmann::json S(const std::string& type, float value, int valueType = 0);
  // Stats of a plain unit: health, damage, attack pause, speed, range; no crits.
  static nlohmann::json BasicStats(float hp, float ad = 10, float attackSpeed = 1, float moveSpeed = 0, float range = 0.5f);
  Skill* AddSkill(const std::string& name, nlohmann::json actions);
  EntityManager& Manager() { return *EntityManager::Ins(); }
  Physics2D& Physics() { return *Physics2D::Of(GetScene()); }

  std::vector<std::unique_ptr<Prefab>> madePrefabs;
  int unitCounter = 0;
};

}  // namespace ev::test
