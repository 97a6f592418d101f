// A combatant: stats with a cache, health, faction and status flags, a movement brain that
// runs one step routine at a time, skills fired at the current target, pushes and throws,
// damage with critical hits, healing, regeneration, death with a dissolve, and contact
// separation. Heroes, zombies and the short-lived projectile and proxy entities derive from it.
//
// Prefab component "Entity" (also "Zombie", "FakeEntity", "FakeEntityHomingBullet"), fields:
//   Stats [stat records], Faction, Status (flags), Skills [skill names], SpecialSkill,
//   SpecialSkillCooldown, Priority, Tier, MaxTier, TierStatScaling, DisplayDamage,
//   ExecuteSkillInOrder, StickyTarget, Indestructible, SpawnEffect (prefab), maxPushVal,
//   WakeupTime, deathFadeOutDelay, deathFadeOutTime, visibilityBuffer [x, y],
//   SpriteHolder / ShadowHolder (child node paths, default "Sprite" / "Shadow").
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "combat/base_entity.h"
#include "combat/combat_context.h"
#include "combat/stat_cache.h"
#include "combat/temp_data.h"
#include "economy/stat.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/routine.h"

namespace ev {

class Skill;
class Prefab;
class EntityAnimator;
class EntityManager;

class Entity : public BaseEntiity {
 public:
  enum class FactionTypes : int32_t { PLAYER = 0, ENEMY = 1, NEUTRAL = 2 };
  enum class MoveTypes : int32_t { IDLE = 0, SEEK = 1, MOVE = 2, ATTACK = 3 };
  enum class StateTypes : int32_t { NORMAL = 0, PUSHED = 1, STUNNED = 2 };
  enum class StatusTypes : int32_t {
    NONE = 0,
    PUSHABLE = 1,
    THROWABLE = 2,
    IMMUNE = 4,
    UNTARGETABLE = 8,
    UNINTERRUPTIBLE = 16,
  };
  // The animation player's default types.
  enum class AnimationTypes : int32_t {
    IDLE = 0, WALK = 1, ATTACK = 2, DEATH = 3, PUSH = 4, THROW = 5, HURT = 6, LYING_DOWN = 7, GETTING_UP = 8,
  };

  // The fields an entity's frame, its moves and its contacts read come first and together
  // (a few cache lines per entity instead of a dozen); the rest follow.
  // ---- authored, read every frame
  StateTypes State = StateTypes::NORMAL;
  MoveTypes MoveType = MoveTypes::IDLE;
  FactionTypes Faction = FactionTypes::NEUTRAL;
  bool Indestructible = false;
  bool StickyTarget = true;
  // ---- run time, read every frame
  bool CanAct = true;
  StatusTypes Status = StatusTypes::NONE;
  float TempSpecialSkillCooldown = 0;
  Vec2 visibilityBuffer{10, 1};  // authored
  Node* SpriteHolder = nullptr;
  Node* ShadowHolder = nullptr;

 protected:
  bool isVisible = false;
  bool isDead = false;
  bool isAirBorne = false;
  float currentPush = 0;
  float airTimer = 0;
  float wakeupTime = 0;
  float attackDelay = 0;
  float unstickyTimer = 0;
  float healthRegenTimer = 0;
  float pushDir = 1;
  float colliderRadius = 0.5f;
  int baseSortingOrder = 0;
  Vec2 extraDir{0, 0};
  Vec3 lastLookDir{1, 1, 1};
  Vec3 shadowDefaultScale{1, 1, 1};
  Vec3 spriteDefaultScale{1, 1, 1};
  Ref<Entity> currentTarget;
  StatCache tempStatValues;

 public:
  // ---- authored
  BaseStats Stats;
  std::vector<Skill*> Skills;
  Skill* SpecialSkill = nullptr;
  float SpecialSkillCooldown = 0;
  int32_t Priority = 0;
  int32_t Tier = 0;
  int32_t MaxTier = -1;
  float TierStatScaling = 1;
  bool DisplayDamage = true;
  bool ExecuteSkillInOrder = false;
  const Prefab* SpawnEffect = nullptr;
  float maxPushVal = 100;
  float WakeupTime = 1;
  float deathFadeOutDelay = 0;
  float deathFadeOutTime = 1;

  // ---- run time
  TempDataStore TempData;
  Event<Entity*> OnSkillFinished;
  Event<Entity*> OnSkillCancelled;  // for subscribers; nothing raises it

  // ---- lifecycle
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnTriggerEnter(Collider2D* other) override;
  void OnTriggerStay(Collider2D* other) override;
  void OnTriggerExit(Collider2D* other) override;

  // ---- BaseEntiity
  float GetMaxHealth() override;
  void Damage(Entity* source, float amount, bool hideDamageNumbers) override;
  void Heal(Entity* source, float amount, bool hideDamageNumbers) override;
  void RemoveEntity() override;
  bool CanDamage() override { return GetCurHealth() > 0; }

  // ---- setters
  void SetFaction(FactionTypes f) { Faction = f; }
  void SetTarget(Entity* target) { currentTarget.Reset(target); }
  void SetStats(const BaseStats& stats);
  void SetTier(int tier);
  void SetBonusStats(const StatList& stats);
  void SetBoss() { isBoss = true; }
  void SetChampion() { isChampion = true; }
  void SetExtraStatScaling(float scaling);
  void AddBonusMaxHealth(float factor);
  void UpdateStat(StatType* type);
  const BaseStats& GetStats() const { return Stats; }
  StatList& BonusStats() { return bonusStats; }

  // ---- stats
  virtual float GetCritChance();
  virtual float GetCritDamage();
  // Own stats with the bonus list (no tier scaling, no cache).
  virtual float GetEntitySpecificStat(StatType* type);
  virtual float GetEntitySpecificStat(StatType* type, const StatList* bonus, const StatList* extra);
  // The cached value while its type has not changed (extraStats only count when it is
  // computed); forceRecheck computes afresh and stores nothing.
  float GetStat(StatType* type, const StatList* extraStats = nullptr, bool forceRecheck = false) {
    if (type && !forceRecheck)
      if (const float* cached = tempStatValues.Find(type)) return *cached;
    return ComputeStat(type, extraStats, forceRecheck);
  }
  virtual float GetStat_CritChance() { return GetCritChance(); }
  virtual float GetStat_CritDamage() { return GetCritDamage(); }
  float GetTotalAttackRange(Entity* target);
  bool HasCachedStat(StatType* type) const { return tempStatValues.Has(type); }

  // ---- brain and its steps
  virtual Routine DoIdle();
  virtual Routine DoSeek();
  virtual Routine DoMove();
  virtual void Wander();
  virtual void CustomMove();
  // One frame of movement inside the field (the frame reads the field once for all its steps).
  virtual void PerformMove(const CombatContext::Field& field);
  virtual Routine DoAttack();
  virtual void Die();
  // Heroes answer true (their attacks use their own stats, not a recorded shooter's).
  virtual bool IsHero() const { return false; }

  // ---- actions on the entity
  void Push(Vec2 dir, bool throwEntity);
  void Shove(Vec3 offset);
  Routine MoveTo(Vec2 pos, float speed, bool constantSpeed);
  // Runs the skill outside the attack step; clears TempData afterwards unless an attack skill runs.
  RoutineHandle ExecuteSkill(Skill* skill);
  // The skill's runner started as a routine of this entity.
  RoutineHandle RunSkill(Skill* skill);
  void LookAtTarget(const Node* target);
  void LookAtPosition(Vec2 position);
  void PlayAttackAnimation();
  void PlayAnimationState(const std::string& clip, float customLength, bool force);
  void SetAnimation(AnimationTypes type);
  void PlayAnimation(AnimationTypes type, AnimationTypes next, float length = -1, bool force = true,
                     bool canBeOverridden = true);

  // ---- queries
  Entity* CurrentTarget() const { return currentTarget.Get(); }
  float ColliderRadius() const { return colliderRadius; }
  Collider2D* Collider() const { return collider; }
  bool IsVisible() const { return isVisible; }
  bool IsDead() const { return isDead; }
  bool IsChampion() const { return isChampion; }
  bool IsBoss() const { return isBoss; }
  bool IsAirBorne() const { return isAirBorne; }
  bool HasStatus(StatusTypes s) const;
  // Something a fighter may pick as its target: alive, damageable, not a marker or proxy.
  bool IsTargetable();
  void AddStatus(StatusTypes s);
  void RemoveStatus(StatusTypes s);
  uint64_t ObjectId() const { return objectId; }
  float CurrentPush() const { return currentPush; }
  float AirTimer() const { return airTimer; }
  float AttackDelay() const { return attackDelay; }
  float ExtraStatScaling() const { return extraStatScaling; }
  Vec2 ExtraDir() const { return extraDir; }
  int SkillIndex() const { return skillIndex; }
  bool SkillRunning() const;
  // The facing sign of the sprite holder (+1 right, -1 left).
  float FacingSign() const;
  Vec2 Position() const { return GetNode().Position2D(); }
  EntityAnimator* Animator() const { return animator; }
  // Damage dealt by this entity so far (the arena's report).
  double DamageDealt() const { return damageDealt; }
  void AddDamageDealt(double d);
  // Damage this entity deals is counted for another (a projectile's or proxy's owner).
  void SetDamageCredit(Entity* owner) { damageCredit.Reset(owner); }

  // Exposed for tests and the arena (they set the state the brain would reach).
  void SetVisibleForTesting(bool v) { isVisible = v; }
  void SetAttackDelay(float v) { attackDelay = v; }

 protected:
  virtual void StartEntity();  // the ordinary start; subclasses add before or after
  Routine Brain();
  void StartBrain();
  Routine SpriteFlash(float fadeDelay, float fadeHold, float fadeSpeed);
  Routine DeathSequence(float delay, float fadeTime);
  // kind: -1 heal, 0 plain hit, 1 crit, 2 super crit.
  void ShowNumber(const std::string& text, int kind);
  void Interrupt();
  float ComputeStat(StatType* type, const StatList* extraStats, bool forceRecheck);

  StatList bonusStats;
  bool isChampion = false;
  bool isBoss = false;
  float extraStatScaling = 1;
  int skillIndex = 0;
  RoutineHandle currentSkillRoutine;
  RoutineHandle brainRoutine;
  double deathRemoveAt = -1;
  Subscription waveToken;
  bool waveSubscribed = false;
  Collider2D* collider = nullptr;
  EntityAnimator* animator = nullptr;
  uint64_t objectId = 0;
  double damageDealt = 0;
  Ref<Entity> damageCredit;
  std::string spriteHolderPath = "Sprite";
  std::string shadowHolderPath = "Shadow";
};

}  // namespace ev
