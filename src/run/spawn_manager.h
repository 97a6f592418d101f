// Releases the enemies of a wave along the track: ordinary groups ahead of the camera while
// it climbs, a tough group at each checkpoint and the boss group at the end level, after
// which it reports that everything has spawned. What spawns comes from the current zone's
// four spawn lists.
//
// Prefab component "SpawnManager", fields: Auras [AuraObject names],
// ChampionAuraRequirements / BossAuraRequirements [{MinWave, MinAuras, MaxAuras}],
// ChampionHealthIndicator / BossHealthIndicator (prefabs), SpawnDelay, SpawnNextIfEnemyDies,
// MaxEnemies, EndYLevel, SuperBossInterval, ChampionScale, BossScale, specialSpawnStep.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/singleton.h"
#include "run/spawn_group.h"

namespace ev {

class AuraObject;
class Entity;
class Prefab;
class Rng;

struct AuraRequirement {
  int32_t MinWave = 0;
  int32_t MinAuras = 0;
  int32_t MaxAuras = 0;
};

class SpawnManager : public Singleton<SpawnManager> {
 public:
  std::vector<SpawnGroup*> NormalGroups, ToughGroups, BossGroups, SuperBossGroups;
  std::vector<AuraObject*> Auras;
  std::vector<AuraRequirement> ChampionAuraRequirements, BossAuraRequirements;
  const Prefab* ChampionHealthIndicator = nullptr;
  const Prefab* BossHealthIndicator = nullptr;
  float SpawnDelay = 1;
  bool SpawnNextIfEnemyDies = true;
  int32_t MaxEnemies = 30;
  int32_t EndYLevel = 80;
  int32_t SuperBossInterval = 5;
  float ChampionScale = 2;
  float BossScale = 3;
  float specialSpawnStep = 0.25f;
  float FurthestPos = 0;
  int32_t ZombiesSpawnedThisWave = 0;
  int32_t ZombiesKilledThisWave = 0;

  // Raised for every entity group released, with the units created.
  static Event<EntityGroupData*, const std::vector<Entity*>&>& OnGroupSpawned();
  // Raised when the boss step of a wave is done (the game flow checks for a result then,
  // so a wave whose end group released nobody still ends).
  static Event<>& OnSpawnedEverything();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  bool SpawnedEverything() const { return spawnedEverything; }
  // The wave's end group has been released (delayed parts too) and every unit of it is dead
  // or gone. True for an end group that released nobody.
  bool EndGroupDefeated() const;
  int PredictedZombiesSpawnedThisWave() const;
  // The units a lost wave pays for: the prediction, but never more than were killed. An
  // early loss extrapolates from a tiny climb (the first releases fill the view at once) and
  // would pay many full waves.
  int LossPayoutUnits() const;

  void UpdateSpawnGroups();
  void RollEnemiesForWave();
  void ForceSpawnNext();
  // Releases a group at the offset; returns the units released at once.
  // endGroup: the units (and delayed releases) are the wave's end group.
  std::vector<Entity*> TriggerNextGroup(const SpawnGroup* group, Vec2 offset, bool endGroup = false);
  // One entity group of a spawn group (the release rule).
  std::vector<Entity*> SpawnEntityGroup(const SpawnGroup& group, EntityGroupData& g, Vec2 offset);

  // The auras of a special unit: the forced ones, then `count` random picks from the pool
  // that never repeat one or combine two conflicting ones.
  static std::vector<AuraObject*> PickUnitAuras(const std::vector<AuraObject*>& forced,
                                                const std::vector<AuraObject*>& pool, int count, Rng* random = nullptr);
  // The number of random auras a requirement list (sorted by MinWave, highest first) gives at a wave.
  static int RandomAuraCount(const std::vector<AuraRequirement>& sortedRequirements, int wave);

  const SpawnGroup* NormalGroupOfWave() const { return tempNormalSpawnGroup.get(); }
  const SpawnGroup* ToughGroupOfWave() const { return tempToughSpawnGroup.get(); }
  const SpawnGroup* BossGroupOfWave() const { return tempBossSpawnGroup.get(); }
  // The camera heights at which the tough groups are released, lowest first (the end group
  // comes at EndYLevel).
  std::vector<float> CheckpointHeights() const;
  float TempSpawnDelay() const { return tempSpawnDelay; }

 private:
  Routine NormalRoutine();
  Routine CheckpointRoutine();
  Routine DelayedRelease(const SpawnGroup* group, EntityGroupData* g, Vec2 offset, float delay, bool endGroup);
  void EndGroupReleased();
  std::unique_ptr<SpawnGroup> Roll(const std::vector<SpawnGroup*>& list, int wave, const char* what) const;
  float CameraHeight() const;
  Vec2 CameraPosition() const;
  void SortRequirements();

  float tempSpawnDelay = 0;
  bool spawnedEverything = false;
  std::vector<Ref<Entity>> endGroupUnits;
  int endGroupPending = 0;  // delayed releases of the end group still to come
  std::unique_ptr<SpawnGroup> tempNormalSpawnGroup, tempToughSpawnGroup, tempBossSpawnGroup;
  Subscription deathToken, stopToken, areaToken, killToken;
  bool subscribed = false;
};

}  // namespace ev
