// Chooses targets: the current target by a registry query (nearest, farthest, with or
// without priority, random), or a "TARGETS" map for the skill (an area, or every entity).
#pragma once
#include "combat/action.h"
#include "combat/entity.h"

namespace ev {

class A_Target : public EntityActions::Action {
 public:
  enum class TargetTypes : int32_t {
    NEAREST = 0, NEAREST_TOUGHEST = 1, FARTHEST = 2, FARTHEST_TOUGHEST = 3, RANDOM = 4, AREA = 5, ALL = 6,
  };
  TargetTypes TargetType = TargetTypes::NEAREST;
  Entity::FactionTypes FactionToTarget = Entity::FactionTypes::ENEMY;
  ActionShapes Shape = ActionShapes::RECTANGLE;
  Vec2 AreaSize{1.5f, 2.0f};
  StatType* ST_ExtraRangeStat = nullptr;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
  // The work of Execute, in the same frame.
  void Apply(Entity* entity);
};

}  // namespace ev
