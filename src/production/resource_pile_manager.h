// The piles of the current encounter and the mining drones. Every wave transition and every
// zone change places a fresh set of piles, chosen by weight among the zone's pile kinds whose
// wave window admits the wave, on a grid of 3-unit cells beside the track; every change of
// the drone-count stat switches drones on or off (the stat cut to an integer).
//
// Prefab component "ResourcePileManager", fields: ST_Drone_Mining_Speed,
// ST_Drone_Mining_Damage, ST_Drone_Movement_Speed, ST_Drone_Tap_Damage, ST_Drone_Count (stat
// names), FakeEntityPtr (prefab of the invisible caster for harvest skills), ExtraYDist,
// PilesPerEncounter [x, y], SpawnDistanceMin, SpawnDistanceMax, DronePrefab, DroneSlots (how
// many drone objects to make).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/singleton.h"

namespace ev {

class Drone;
class Entity;
class Prefab;
class ResourcePile;
class StatType;

class ResourcePileManager : public Singleton<ResourcePileManager> {
 public:
  // A pile kind of the current zone, read from its template.
  struct PileKind {
    const Prefab* Template = nullptr;
    int32_t Weight = 1;
    std::pair<int32_t, int32_t> AllowedWaves{-1, -1};
    int GetWeight() const { return Weight; }
  };

  StatType* ST_Drone_Mining_Speed = nullptr;
  StatType* ST_Drone_Mining_Damage = nullptr;
  StatType* ST_Drone_Movement_Speed = nullptr;
  StatType* ST_Drone_Tap_Damage = nullptr;
  StatType* ST_Drone_Count = nullptr;
  const Prefab* FakeEntityPtr = nullptr;
  float ExtraYDist = 20;
  std::pair<int32_t, int32_t> PilesPerEncounter{1, 4};
  float SpawnDistanceMin = 0.3f;
  float SpawnDistanceMax = 0.9f;
  const Prefab* DronePrefab = nullptr;
  int32_t DroneSlots = 0;
  std::vector<Drone*> Drones;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Replaces this encounter's piles.
  void SpawnPiles(float extraDist);
  void ResetPiles() { SpawnPiles(0); }
  // One pile of the kind at a position, added to this encounter's piles (placement, tests).
  ResourcePile* PlacePile(const Prefab* kind, Vec2 position);
  // The current zone's pile kinds, then a fresh set of piles.
  void GetCurrentResourcePiles();
  // The nearest standing pile inside the view (bounds included); claimed ones only with
  // ignoreOccupied. The first placed wins a tie.
  ResourcePile* GetNearestResourcePile(Vec2 pos, bool ignoreOccupied) const;
  void UpdateDroneCount();

  // The drone-count stat cut to an integer (0 for a value that is not a number or below 0).
  int ActiveDroneTarget() const;
  int ActiveDroneCount() const;
  std::vector<ResourcePile*> CurrentPiles() const;
  const std::vector<PileKind>& Kinds() const { return kinds; }
  // The camera's view (left, bottom, right, top); a wide default without a camera.
  Rect ViewArea() const;
  // The pile kinds of a zone's template list, checked (a kind with no resources or no weight
  // is left out with a warning).
  static std::vector<PileKind> ReadKinds(const std::vector<const Prefab*>& templates);

 private:
  Routine ActivateDrones();
  void CastFrom(ResourcePile& pile, class Skill* skill);
  void StartMoving();
  void StopMoving();

  std::vector<PileKind> kinds;
  std::vector<Ref<ResourcePile>> piles;
  std::set<std::pair<int, int>> occupied;
  Ref<Entity> caster;
  RoutineHandle activation;
  std::vector<Subscription> subscriptions;
};

}  // namespace ev
