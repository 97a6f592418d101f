// A mining drone: flies to the nearest standing pile on screen (sharing a claimed one when
// no other is left), hits it at its mining rate while the pile stays in view, and parks at
// the edge of the view when there is nothing to mine. Every tap of the player also makes a
// working drone hit its pile with the drone's tap damage. All four drone numbers are its own
// base stats combined with research (and temporary buffs).
//
// Prefab component "Drone", fields: Stats [stat records], TappingDamagesResourcePiles,
// ParkingOffset, AnchorAtTop.
#pragma once
#include <unordered_map>

#include "combat/tapping/i_tapable.h"
#include "economy/stat.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"

namespace ev {

class ResourcePile;
class ResourcePileManager;
class StatType;

class Drone : public Component, public ITapable {
 public:
  BaseStats Stats;
  bool TappingDamagesResourcePiles = true;
  float ParkingOffset = 2;
  bool AnchorAtTop = false;
  // Sideways place among parked drones, so a parked group does not sit on one spot.
  float ParkingSlotX = 0;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Own base stat with the research records and buffs; cached until the stat reports an update.
  float GetStat(StatType* type);

  // The march between encounters: stop, back to the origin, out of range; RestartBehaviour
  // (when the squad stops) starts the search again.
  void ResetForMarch();
  void RestartBehaviour();

  ResourcePile* Pile() const;
  bool IsInRange() const { return isInRange; }
  bool IsParked() const { return parked; }
  int HitsMade() const { return hitsMade; }

  // ITapable: every tap of the player reaches every drone (no collider test).
  bool CanTap() override { return TappingDamagesResourcePiles; }
  bool UseColliderForTap() override { return false; }
  void Tap(int damage) override;
  float TapDistance() override { return 1; }
  int DefaultDamage() override { return 1; }

 private:
  Routine Behaviour();
  Routine Mining();
  bool PileStands() const;
  void Claim(ResourcePile* pile);
  void FlyToward(Vec2 target, float speed);
  void PlayState(const char* state);
  ResourcePileManager* Manager() const;

  Ref<ResourcePile> pile;
  uint32_t pileGeneration = 0;
  bool isInRange = false;
  bool parked = false;
  bool started = false;
  int hitsMade = 0;
  RoutineHandle behaviour;
  std::unordered_map<const StatType*, float> cache;
  std::vector<Subscription> statWatch;
};

}  // namespace ev
