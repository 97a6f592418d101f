// An enemy: faction ENEMY, per-wave bonus stats that join its bonus list when it is made, and
// an idle step that walks down until it is on screen, then picks a PLAYER target.
#pragma once
#include "combat/entity.h"

namespace ev {

class Zombie : public Entity {
 public:
  // The same numbering as A_Target.TargetTypes.
  enum class DefaultTargetTypes : int32_t {
    NEAREST = 0, NEAREST_TOUGHEST = 1, FARTHEST = 2, FARTHEST_TOUGHEST = 3, RANDOM = 4, AREA = 5, ALL = 6,
  };
  StatList BonusStatsPerWave;
  DefaultTargetTypes DefaultTargetType = DefaultTargetTypes::RANDOM;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  Routine DoIdle() override;

 protected:
  void StartEntity() override;
};

}  // namespace ev
