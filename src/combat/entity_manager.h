// The registry of live combat entities, by faction: targeting queries, the spawn cap, killing
// or removing a whole faction, the global "entities can act" switch, and kill drops. It also
// holds the stat types and colours the combat code reads (authored on the P_EntityManager
// prefab; a missing reference falls back to the stat type of the same asset name).
#pragma once
#include <map>
#include <optional>
#include <vector>

#include "combat/entity.h"
#include "economy/resource_scale.h"
#include "economy/stat_type.h"
#include "engine/component.h"
#include "engine/singleton.h"
#include "engine/event.h"
#include "engine/math.h"

namespace ev {

class EntityManager : public Singleton<EntityManager> {
 public:

  // The stat types of the combat rules.
  struct StatRefs {
    StatType* ST_Health = nullptr;
    StatType* ST_Acceleration = nullptr;
    StatType* ST_AttackRange = nullptr;
    StatType* ST_MovementSpeed = nullptr;
    StatType* ST_AttackSpeed = nullptr;
    StatType* ST_Weight = nullptr;
    StatType* ST_AttackDamage = nullptr;
    StatType* ST_HealPower = nullptr;
    StatType* ST_HeroHealthRegen = nullptr;
    StatType* ST_HeroHealthRegenSpeed = nullptr;
    StatType* ST_CritChance = nullptr;
    StatType* ST_CritDamage = nullptr;
    StatType* ST_SuperCritChance = nullptr;
  };
  // The live manager's references, or (without one) the types of those names in the current
  // asset database, so a lone entity in a test still reads its stats.
  static const StatRefs& Stats() {
    if (EntityManager* m = Ins()) return m->refs;
    return FallbackStats();
  }

  StatRefs refs;
  Color ColorCrit{1.0f, 0.85f, 0.2f, 1.0f};
  Color ColorSuperCrit{1.0f, 0.35f, 0.1f, 1.0f};
  float ExtraDistancePerPriority = 5;
  static inline int32_t MaxEntities = 30;
  ScaledResourceData EnemyGoldDrop;
  ScaledResourceData EnemyEXPDrop;
  float ChampionGoldDropMultiplier = 5;
  float BossGoldDropMultiplier = 10;
  float WinGoldDropMultiplier = 1;
  float LossGoldDropMultiplier = 1;
  float ChampionEXPDropMultiplier = 5;
  float BossEXPDropMultiplier = 10;

  static Event<>& OnEntityDeath();
  // An enemy was killed (not one that left the field or was removed by a result).
  static Event<Entity*>& OnEnemyKilled();
  static Event<>& OnEntitySpawn();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool RegisterEntity(Entity* entity);
  bool UnregisterEntity(Entity* entity);
  // Drops a destroyed entity's entry without raising OnEntityDeath.
  void Forget(Entity* entity);
  bool AllowedToSpawn() const;
  size_t RegisteredCount() const;
  std::vector<Entity*> GetAllEntities() const;
  // Null when the faction never had a list (callers treat that as empty).
  std::optional<std::vector<Entity*>> GetAllEntitiesOfType(Entity::FactionTypes type, bool includeNonVisible,
                                                            bool includeDead) const;
  Entity* GetNearestEntityOfType(Entity::FactionTypes type, Vec2 position, bool preferPriority) const;
  Entity* GetFarthestEntityOfType(Entity::FactionTypes type, Vec2 position, bool preferPriority) const;
  void KillAllEntities(Entity::FactionTypes type, bool instantly);

  bool EntitiesCanAct() const { return entitiesCanAct; }
  void SetEntityCanAct(bool canAct) { entitiesCanAct = canAct; }

  // Kill drops, scaled by the current wave. A champion's multiplier wins over a boss's.
  ResourceData GetEnemyGoldDrop(bool isChampion, bool isBoss, bool averageValues);
  ResourceData GetEXPGoldDrop(bool isChampion, bool isBoss);
  // Pays an enemy's drops into the ledger (no-op while no ledger exists).
  void PayKillDrops(const Entity& enemy);
  void UpdateCurrentAreaInfo();

 private:
  static const StatRefs& FallbackStats();
  std::map<Entity::FactionTypes, std::vector<Ref<Entity>>> allEntities;
  bool entitiesCanAct = true;
  ResourceType* currentSoftCurrency = nullptr;
  Subscription zoneToken;
  bool zoneSubscribed = false;
};

}  // namespace ev
