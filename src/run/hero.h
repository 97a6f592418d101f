// A hero's combat entity: faction PLAYER, its tier from the roster, stats that join the
// research (and temporary-buff) records, and an idle step that chases the nearest enemy on
// screen or walks up the track, carrying the camera with it.
//
// Prefab component "Hero": the Entity fields (ID, Name, MaxTier, TierStatScaling, ...).
#pragma once
#include "combat/entity.h"
#include "engine/event.h"

namespace ev {

class Hero : public Entity {
 public:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsHero() const override { return true; }
  float GetEntitySpecificStat(StatType* type, const StatList* bonus, const StatList* extra) override;
  float GetCritDamage() override;
  Routine DoIdle() override;

  // The wave result began: drop the running skill, target and temporary data and start the
  // behaviour afresh.
  void OnWaveTransition();
  // Reads the roster's tier again (a tier-up of this hero).
  void RefreshTier();

 private:
  Subscription upgradeToken, transitionToken;
  bool subscribed = false;
};

}  // namespace ev
