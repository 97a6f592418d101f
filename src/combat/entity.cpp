/*
 * Carries a fighter from its prefab fields through spawning, combat and dying to its removal. Two
 * flows run side by side: the per-frame update moves the body, wears off pushes, regenerates
 * health and counts timers, while the brain coroutine picks what to do next through MoveType. They
 * meet in shared state: the brain's steps set a move direction that the frame turns into motion,
 * and a push switches State to PUSHED, which holds the brain until the frame sets NORMAL again.
 * Stats are read through a cache, so code that changes their inputs must drop the cached values.
 */
#include "combat/entity.h"

#include <set>

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/combat_json.h"
#include "combat/entity_animator.h"
#include "combat/entity_manager.h"
#include "combat/entity_visuals.h"
#include "combat/obstacle.h"
#include "combat/popoff_text_manager.h"
#include "combat/skill.h"
#include "core/helper.h"
#include "engine/object_pool.h"
#include "core/statistic_manager.h"
#include "engine/log.h"
#include "engine/process_reset.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(Entity, "Entity");

namespace {
uint64_t nextObjectId = 0;
constexpr float kPi = 3.14159265358979f;
// Zero counts as positive, so a sprite scaled by this sign does not collapse to zero width.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }
// Turns a sprite holder to face along sign (the x scale keeps its size).
void FaceX(Node& n, float sign) {
  const Vec3 k = n.LocalScale();
  n.SetLocalScale({std::fabs(k.x) * sign, k.y, k.z});
}
float Dt() { return static_cast<float>(Time::deltaTime); }
}  // namespace

// ---------------------------------------------------------------- content

void Entity::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  // Each read passes the member's present value as its default, so a field missing from the prefab
  // leaves the class's own value standing.
  const std::string owner = "entity " + GetNode().name;
  namespace cj = combat_json;
  Name = JsonGet<std::string>(f, "Name", Name);
  ID = JsonGet<std::string>(f, "ID", ID);
  if (auto s = f.find("Stats"); s != f.end()) Stats = BaseStats::FromJson(*s, &db, owner);
  Faction = cj::Enum<FactionTypes>(f, "Faction", Faction,
                                   {{"PLAYER", FactionTypes::PLAYER}, {"ENEMY", FactionTypes::ENEMY},
                                    {"NEUTRAL", FactionTypes::NEUTRAL}},
                                   owner);
  // The names are bits and combine: PUSHABLE with THROWABLE gives 1 + 2 = 3.
  Status = static_cast<StatusTypes>(cj::Flags(f, "Status", static_cast<int>(Status),
                                              {{"NONE", 0}, {"PUSHABLE", 1}, {"THROWABLE", 2}, {"IMMUNE", 4},
                                               {"UNTARGETABLE", 8}, {"UNINTERRUPTIBLE", 16}},
                                              owner));
  Indestructible = JsonGet<bool>(f, "Indestructible", Indestructible);
  if (f.contains("Skills")) Skills = db.RefList<Skill>(f, "Skills", owner);
  if (f.contains("SpecialSkill")) SpecialSkill = db.Ref<Skill>(f, "SpecialSkill", owner);
  SpecialSkillCooldown = JsonGet<float>(f, "SpecialSkillCooldown", SpecialSkillCooldown);
  Priority = JsonGet<int32_t>(f, "Priority", Priority);
  Tier = JsonGet<int32_t>(f, "Tier", Tier);
  MaxTier = JsonGet<int32_t>(f, "MaxTier", MaxTier);
  TierStatScaling = JsonGet<float>(f, "TierStatScaling", TierStatScaling);
  DisplayDamage = JsonGet<bool>(f, "DisplayDamage", DisplayDamage);
  ExecuteSkillInOrder = JsonGet<bool>(f, "ExecuteSkillInOrder", ExecuteSkillInOrder);
  StickyTarget = JsonGet<bool>(f, "StickyTarget", StickyTarget);
  if (f.contains("SpawnEffect")) SpawnEffect = db.Ref<Prefab>(f, "SpawnEffect", owner);
  maxPushVal = JsonGet<float>(f, "maxPushVal", maxPushVal);
  WakeupTime = JsonGet<float>(f, "WakeupTime", WakeupTime);
  deathFadeOutDelay = JsonGet<float>(f, "deathFadeOutDelay", deathFadeOutDelay);
  deathFadeOutTime = JsonGet<float>(f, "deathFadeOutTime", deathFadeOutTime);
  visibilityBuffer = cj::V2(f, "visibilityBuffer", visibilityBuffer);
  spriteHolderPath = JsonGet<std::string>(f, "SpriteHolder", spriteHolderPath);
  shadowHolderPath = JsonGet<std::string>(f, "ShadowHolder", shadowHolderPath);
}

// ---------------------------------------------------------------- lifecycle

void Entity::Awake() {
  // The counter is raised before use, so the first entity gets 1 and 0 stays the mark of one that
  // has not been through Awake.
  objectId = ++nextObjectId;
  collider = GetComponent<Collider2D>();
  if (collider) {
    colliderRadius = collider->WorldRadius();
  } else {
    colliderRadius = 0;
    Log::Warning("Entity " + GetNode().name + " has no Collider2D; it is found by no area query");
  }
  SpriteHolder = spriteHolderPath.empty() ? nullptr : GetNode().Find(spriteHolderPath);
  ShadowHolder = shadowHolderPath.empty() ? nullptr : GetNode().Find(shadowHolderPath);
  // PerformMove rewrites these scales from the stored defaults on each frame. Scaling the live
  // value instead would compound the growth of a throw frame after frame.
  if (ShadowHolder) shadowDefaultScale = ShadowHolder->LocalScale();
  if (SpriteHolder) {
    spriteDefaultScale = SpriteHolder->LocalScale();
    baseSortingOrder = SpriteHolder->sortingOrder;
  }
  animator = GetComponent<EntityAnimator>();
  if (!animator) animator = GetNode().GetComponentInChildren<EntityAnimator>(true);
  // The first special is ready after a random half to full cooldown, so 10 gives a wait between 5
  // and 10. Entities spawned together therefore tend not to fire it at the same moment.
  TempSpecialSkillCooldown = Random::Range(0.5f * SpecialSkillCooldown, SpecialSkillCooldown);
}

void Entity::Start() { StartEntity(); }

void Entity::StartEntity() {
  // Killed before its first frame (a blast right at its spawn point): it must stay dead,
  // or it would count as a living unit nobody can kill and the wave could never end.
  if (IsDead()) return;
  // Health must be filled before the brain starts, because Brain ends for good when it finds
  // health at 0. Tier and bonus stats set before this call are already part of the maximum.
  SetCurHealth(GetMaxHealth());
  if (auto* em = EntityManager::Ins()) em->RegisterEntity(this);
  StartBrain();
  TriggerHealthUpdate();
  if (SpawnEffect) {
    if (auto* pool = ObjectPool::Ins()) {
      if (Node* fx = pool->GetObject(SpawnEffect)) fx->SetPosition(Vec3{Position(), 0});
    }
  }
}

void Entity::OnEnable() {
  // The flag keeps a repeated enable from subscribing twice, which would cut the cooldown twice
  // for one wave.
  if (!waveSubscribed) {
    waveToken = Subscription(CombatContext::OnWaveChanged(), [this](int) {
      // A wave change takes a random whole number of seconds off the special's wait, stopping at
      // 0: with 4 left, a draw of 6 makes it ready at once.
      const int drop = Random::Range(1, 11);
      TempSpecialSkillCooldown = std::max(0.0f, TempSpecialSkillCooldown - static_cast<float>(drop));
    });
    waveSubscribed = true;
  }
}

void Entity::OnDisable() {
  if (waveSubscribed) {
    // The callback holds a raw this pointer, so the subscription has to end before the entity goes
    // away.
    waveToken.Reset();
    waveSubscribed = false;
  }
}

void Entity::OnDestroy() {
  // Removed without a death (destroyed by a flight's end, a scene change): leave the registry
  // quietly so dead entries never count against the spawn cap.
  if (auto* em = EntityManager::Ins()) em->Forget(this);
}

void Entity::StartBrain() { brainRoutine = StartRoutine(Brain()); }

// ---------------------------------------------------------------- stats

void Entity::SetStats(const BaseStats& stats) {
  Stats = stats;
  // Cached values were computed from the old base stats and would otherwise go on being returned
  // by GetStat.
  tempStatValues.Clear();
}

void Entity::SetTier(int tier) {
  // A MaxTier of -1 means no limit, and the tier is taken as given. Otherwise it is held between 1
  // and MaxTier: with a maximum of 5, tier 9 becomes 5 and tier 0 becomes 1. The inner max keeps
  // the upper bound from falling below the lower one, which std::clamp does not allow.
  Tier = MaxTier != -1 ? std::clamp(tier, 1, std::max(1, MaxTier)) : tier;
  tempStatValues.Clear();
}

void Entity::SetBonusStats(const StatList& stats) {
  // The list is appended to what is already there, so passing the same stats twice counts them
  // twice.
  bonusStats.insert(bonusStats.end(), stats.begin(), stats.end());
  tempStatValues.Clear();
}

void Entity::SetExtraStatScaling(float scaling) {
  extraStatScaling = scaling;
  tempStatValues.Clear();
  TriggerHealthUpdate();
}

void Entity::AddBonusMaxHealth(float factor) {
  Stat s;
  s.Type = EntityManager::Stats().ST_Health;
  s.ValueType = Stat::ValueTypes::PERC_MULTI;
  s.Value = factor;
  s.level = 1;
  bonusStats.push_back(s);
  // The new record touches health alone, so the other cached stats can stay.
  tempStatValues.Erase(EntityManager::Stats().ST_Health);
  TriggerHealthUpdate();
}

void Entity::UpdateStat(StatType* type) { tempStatValues.Erase(type); }

float Entity::GetEntitySpecificStat(StatType* type) { return Stats.GetStat(type, {&bonusStats}); }

float Entity::GetEntitySpecificStat(StatType* type, const StatList* bonus, const StatList* extra) {
  return Stats.GetStat(type, {bonus, extra});
}

float Entity::ComputeStat(StatType* type, const StatList* extraStats, bool forceRecheck) {
  if (!type) return 0;
  // Base, bonus and extra stats are combined first; the tier and the extra scaling are then
  // applied to that sum. With a result of 100, TierStatScaling 0.5 and Tier 2 the value is 100 +
  // 0.5 * 100 * 2 = 200, and an extraStatScaling of 1.5 makes it 300. That last factor applies to
  // attack damage and health, not to a player's regeneration.
  float v = GetEntitySpecificStat(type, &bonusStats, extraStats);
  const auto& R = EntityManager::Stats();
  const bool scaled = type == R.ST_AttackDamage || type == R.ST_Health;
  if (Tier > 0 && (scaled || (Faction == FactionTypes::PLAYER && type == R.ST_HeroHealthRegen)))
    v = v + TierStatScaling * v * static_cast<float>(Tier);
  if (scaled) v = v * extraStatScaling;
  // A forced value is returned before the store, so the cached one stays as it was.
  if (forceRecheck) return v;
  // The type's version is stored beside the value, which lets the cache notice that the stat type
  // has changed since.
  tempStatValues.Set(type, v, StatVersions::Of(type));
  return v;
}

float Entity::GetCritChance() { return GetStat(EntityManager::Stats().ST_CritChance); }
float Entity::GetCritDamage() { return GetStat(EntityManager::Stats().ST_CritDamage); }
namespace {
// Holds the node names already reported, so enemies sharing a name cause one warning between them
// until the process reset clears the set.
std::set<std::string>& WarnedWithoutHealth() {
  static std::set<std::string> names;
  return names;
}
}  // namespace
EV_PROCESS_RESET("enemies without health", [] { WarnedWithoutHealth().clear(); });

float Entity::GetMaxHealth() {
  // The test below is written as !(h > 0) so that a NaN health is caught too, not just zero and
  // negative values.
  const float h = GetStat(EntityManager::Stats().ST_Health);
  // An enemy authored without health would stand at 0, alive and unkillable, and its wave
  // could never end: it gets 1.
  if (Faction == FactionTypes::ENEMY && !(h > 0)) {
    if (WarnedWithoutHealth().insert(GetNode().name).second)
      Log::Warning("Enemy " + GetNode().name + " has no health (" + std::to_string(h) + "); it gets 1");
    return 1;
  }
  return h;
}

float Entity::GetTotalAttackRange(Entity* target) {
  // The range is measured from centre to centre, so both radii are added: radii 0.5 and 0.4 with
  // an attack range of 2 reach 2.9. DoSeek and DoMove compare it with the distance between
  // positions.
  return colliderRadius + (target ? target->ColliderRadius() : 0.0f) + GetStat(EntityManager::Stats().ST_AttackRange);
}

void Entity::AddDamageDealt(double d) {
  // Credit is passed on from owner to owner until an entity without one keeps the sum, so a
  // projectile's hits end up with its shooter. The chain must not form a loop, or this call would
  // not return.
  if (Entity* owner = damageCredit.Get()) owner->AddDamageDealt(d);
  else damageDealt += d;
}

// ---------------------------------------------------------------- status

bool Entity::HasStatus(StatusTypes s) const { return Helper::IsFlagSet(Status, s); }

bool Entity::IsTargetable() {
  // Health is tested on its own as well as through CanDamage, since CanDamage is virtual and a
  // subclass may answer differently.
  return !isDead && GetCurHealth() > 0 && !Indestructible && !HasStatus(StatusTypes::UNTARGETABLE) && CanDamage();
}
void Entity::AddStatus(StatusTypes s) { Helper::SetFlag(Status, s); }
void Entity::RemoveStatus(StatusTypes s) { Helper::UnsetFlag(Status, s); }

bool Entity::SkillRunning() const { return currentSkillRoutine && IsRoutineRunning(currentSkillRoutine); }

float Entity::FacingSign() const { return SpriteHolder ? Sign(SpriteHolder->LocalScale().x) : Sign(lastLookDir.x); }

// ---------------------------------------------------------------- frame

void Entity::Update() {
  const float dt = Dt();
  const auto& R = EntityManager::Stats();
  const CombatContext::Field field = CombatContext::GetField();
  // Read before the move for the check at the bottom edge. With the camera at y 0 and a half
  // height of 5, an entity is removed once it is below -6.
  const Vec2 pos = Position();

  // 1. Leaving the bottom of the screen: gone without a death or a reward.
  if (!Indestructible && pos.y < field.cameraPosition.y - field.cameraHalfHeight - 1) {
    // Gone before the registry announces it, so a result check it triggers sees it gone.
    RemoveEntity();
    if (auto* em = EntityManager::Ins()) em->UnregisterEntity(this);
    return;
  }
  // 2. Push decay.
  if (currentPush > 0) {
    // The push strength drops by the acceleration stat per second: strength 6 at acceleration 3
    // lasts 2 seconds. The last step can end below zero, and the other branch sets it back to 0 on
    // the next frame.
    currentPush -= dt * GetStat(R.ST_Acceleration);
  } else {
    // Recovery has two stages: the push runs out first, then wakeupTime counts down, and then the
    // state returns to NORMAL and the brain may act. A corpse also returns to NORMAL but keeps its
    // death pose.
    if (State == StateTypes::PUSHED && wakeupTime <= 0) {
      State = StateTypes::NORMAL;
      if (!isDead) SetAnimation(AnimationTypes::IDLE);
      wakeupTime = 0;
    } else if (wakeupTime > 0) {
      wakeupTime -= dt;
    }
    currentPush = 0;
  }
  // 3.
  PerformMove(field);
  // 4.
  if (GetCurHealth() <= 0) return;
  // 5. Regeneration.
  if (GetCurHealth() < GetMaxHealth()) {
    if (healthRegenTimer <= 0) {
      const float speed = GetStat(R.ST_HeroHealthRegenSpeed);
      // The stat is a number of heals per second: speed 2 heals each 0.5 seconds. A speed of 0
      // falls back to one second instead of dividing by zero.
      healthRegenTimer = speed > 0 ? 1.0f / speed : 1.0f;
      Heal(this, GetStat(R.ST_HeroHealthRegen), false);
    } else {
      healthRegenTimer -= dt;
    }
  }
  // 6.
  if (TempSpecialSkillCooldown > 0) TempSpecialSkillCooldown -= dt;
  // 7. Inside the view area grown by the buffer on every side (the sums of
  // Helper::ExpandRect and Helper::RectContains, done here without two calls a frame).
  {
    // The test below uses width and height as the right and top bounds, not as sizes. With bounds
    // of -5 and 5 and a buffer of 10, x counts as visible from -15 to 15.
    const Rect view = field.ViewArea();
    const Vec2 p = Position();
    isVisible = view.x - visibilityBuffer.x <= p.x && p.x <= view.width + visibilityBuffer.x &&
                view.y - visibilityBuffer.y <= p.y && p.y <= view.height + visibilityBuffer.y;
  }
  // 8.
  if (attackDelay > 0) attackDelay -= dt;
}

void Entity::PerformMove(const CombatContext::Field& field) {
  const float dt = Dt();
  const auto& R = EntityManager::Stats();
  float s = GetStat(R.ST_MovementSpeed);
  // While pushed, the speed stat is replaced by the negated push strength, so the body slides
  // against its move direction. Once the strength is 0 and wakeupTime still runs, s is 0 and the
  // entity lies still.
  if (State == StateTypes::PUSHED) s = (currentPush > 0 || wakeupTime > 0) ? -(currentPush * pushDir) : 1.0f;

  if (!StickyTarget) {
    // Without StickyTarget the target is dropped once a second, so a fighter does not hold on to a
    // choice that has become a poor one.
    unstickyTimer += dt;
    if (unstickyTimer >= 1.0f) {
      unstickyTimer = 0;
      currentTarget.Reset();
    }
  }

  Node& node = GetNode();
  // A corpse does not walk, but it still moves while PUSHED, so a killing blow can carry it away.
  const bool alive = GetCurHealth() > 0;
  Vec3 p = node.Position();
  bool moved = false;
  if (alive || State == StateTypes::PUSHED) {
    Vec2 d = GetMoveDir();
    // The separation gathered in OnTriggerStay is added to the walking direction but kept out of a
    // push, which follows its own direction.
    if (State != StateTypes::PUSHED) d += extraDir;
    if (s != 0 && (d.x != 0 || d.y != 0)) {
      p.x += s * d.x * dt;
      p.y += s * d.y * dt;
      moved = true;
    }
  }
  // A node at the root takes the position as it is given: the step and the clamp below can
  // be written once. Under a parent the position read back is the one that was stored.
  if (moved && node.Parent()) {
    node.SetPosition(p);
    p = node.Position();
    moved = false;
  }

  if (p.x < field.playLeft || p.x > field.playRight) {
    // An entity past an edge is put 0.1 inside it: with playLeft at -5, an x of -5.2 becomes -4.9.
    // The field must be at least 0.2 wide for the two bounds to stay in order.
    p.x = std::clamp(p.x, field.playLeft + 0.1f, field.playRight - 0.1f);
    moved = true;
  }
  if (moved) node.SetPosition(p);

  // The signs of x and y are removed so that a sprite authored mirrored is not flipped twice; the
  // facing comes from lastLookDir.
  const Vec3 absSprite{std::fabs(spriteDefaultScale.x), std::fabs(spriteDefaultScale.y), spriteDefaultScale.z};
  if (State == StateTypes::PUSHED) {
    // The flight is half a sine wave. airTimer runs from 1 to 0 at 1.5 per second, about 0.67
    // seconds, and at 0.5 h is 1: the sprite is 3 units up and 1.5 times its size, its sorting
    // order is 5 lower and the shadow is doubled. A plain push leaves airTimer at 0, so h is 0 and
    // the sprite stays on the ground.
    const float h = std::sin(airTimer * kPi);
    airTimer = std::clamp(airTimer - 1.5f * dt, 0.0f, 1.0f);
    if (SpriteHolder) {
      SpriteHolder->SetLocalPosition({SpriteHolder->LocalPosition().x, 3 * h, SpriteHolder->LocalPosition().z});
      const float k = 1 + 0.5f * h;
      SpriteHolder->SetLocalScale({k * absSprite.x * Sign(lastLookDir.x), k * absSprite.y, absSprite.z});
      SpriteHolder->sortingOrder = baseSortingOrder + static_cast<int>(std::lround(-5 * h));
    }
    if (ShadowHolder) ShadowHolder->SetLocalScale(shadowDefaultScale * (1 + h));
    // isAirBorne makes the landing happen once per throw. A corpse is left out so that lying down
    // does not replace its death animation.
    if (airTimer <= 0 && isAirBorne && alive) {
      SetAnimation(AnimationTypes::LYING_DOWN);
      isAirBorne = false;
    }
  } else {
    airTimer = 0;
    if (SpriteHolder) {
      SpriteHolder->SetLocalPosition({SpriteHolder->LocalPosition().x, 0, SpriteHolder->LocalPosition().z});
      if (!isDead) SpriteHolder->SetLocalScale({absSprite.x * Sign(lastLookDir.x), absSprite.y, absSprite.z});
      SpriteHolder->sortingOrder = baseSortingOrder;
    }
    if (ShadowHolder) ShadowHolder->SetLocalScale(shadowDefaultScale);
  }

  const Vec2 md = GetMoveDir();
  // The 0.1 threshold keeps an entity moving almost straight up or down from flickering between
  // left and right. A pushed entity slides against md, so it faces the way opposite to its flight.
  if (alive && std::fabs(md.x) > 0.1f) {
    if (SpriteHolder) {
      FaceX(*SpriteHolder, Sign(md.x));
      lastLookDir = SpriteHolder->LocalScale();
    } else {
      lastLookDir.x = Sign(md.x);
    }
  }
}

// ---------------------------------------------------------------- brain

Routine Entity::Brain() {
  while (true) {
    // This ends the brain for good; acting again needs a new StartBrain.
    if (GetCurHealth() <= 0) co_return;
    if (!CanAct) co_await NextFrame();
    auto* em = EntityManager::Ins();
    if (em && !em->EntitiesCanAct()) {
      SetMoveDir({0, 0});
      SetAnimation(AnimationTypes::IDLE);
      if (currentSkillRoutine) StopRoutine(currentSkillRoutine);
      co_await NextFrame();
      continue;
    }
    // A pushed entity waits here; Update is what brings the state back to NORMAL.
    if (State != StateTypes::NORMAL) {
      co_await NextFrame();
      continue;
    }
    // One step runs per turn, and it chooses the following one by setting MoveType. The wait after
    // the switch guarantees a frame between steps, including those that return without waiting
    // themselves.
    switch (MoveType) {
      case MoveTypes::IDLE: co_await DoIdle(); break;
      case MoveTypes::SEEK: co_await DoSeek(); break;
      case MoveTypes::MOVE: co_await DoMove(); break;
      case MoveTypes::ATTACK: co_await DoAttack(); break;
    }
    co_await NextFrame();
  }
}

Routine Entity::DoIdle() {
  SetMoveDir({0, 0});
  auto* em = EntityManager::Ins();
  if (em && !em->EntitiesCanAct()) co_return;
  // This step does not search for an opponent. It stands still until a target has been set from
  // elsewhere, for example through SetTarget.
  Entity* t = CurrentTarget();
  if (t && !t->IsDead()) MoveType = MoveTypes::SEEK;
  co_await NextFrame();
}

Routine Entity::DoSeek() {
  Entity* t = CurrentTarget();
  if (t && !t->IsDead()) {
    if (Vec2::Distance(Position(), t->Position()) > GetTotalAttackRange(t)) {
      MoveType = MoveTypes::MOVE;
      SetAnimation(AnimationTypes::WALK);
    } else {
      MoveType = MoveTypes::ATTACK;
    }
    co_await NextFrame();
  } else {
    SetMoveDir({0, 0});
    MoveType = MoveTypes::IDLE;
    SetAnimation(AnimationTypes::IDLE);
  }
}

Routine Entity::DoMove() {
  auto* em = EntityManager::Ins();
  if (em && !em->EntitiesCanAct()) co_return;
  SetAnimation(AnimationTypes::WALK);
  Entity* t = CurrentTarget();
  const bool alive = t && !t->IsDead();
  if (alive && Vec2::Distance(Position(), t->Position()) > GetTotalAttackRange(t)) {
    // One call walks for one frame and leaves MoveType at MOVE, so the brain comes back and aims
    // again at a moving target. The direction stays set between calls, and PerformMove applies it
    // each frame.
    CustomMove();
    co_await NextFrame();
    co_return;
  }
  // In range with attackDelay run out, it attacks directly; otherwise it goes round through IDLE,
  // which also stops the walk.
  MoveType = (alive && attackDelay <= 0) ? MoveTypes::ATTACK : MoveTypes::IDLE;
  co_await NextFrame();
}

void Entity::CustomMove() {
  // The direction is normalized because PerformMove multiplies it by the speed; its raw length
  // would make distant targets be approached faster.
  if (Entity* t = CurrentTarget()) SetMoveDir((t->Position() - Position()).Normalized());
}

void Entity::Wander() {
  if (GetCurHealth() > 0) SetMoveDir({0, -1});
}

Routine Entity::DoAttack() {
  SetMoveDir({0, 0});
  Entity* t = CurrentTarget();
  if (!t || t->IsDead()) {
    MoveType = MoveTypes::IDLE;
    co_return;
  }
  Skill* skill = nullptr;
  if (ExecuteSkillInOrder) {
    // The modulo keeps the index valid if the list has become shorter since the last attack.
    if (!Skills.empty()) skill = Skills[static_cast<size_t>(skillIndex) % Skills.size()];
  } else {
    skill = Helper::GetWeightedItem(Skills);
  }
  bool special = false;
  // A ready special replaces the skill picked above before the conditions are tested. If its
  // conditions fail, the ordinary skill is not tried in its place during this step.
  if (TempSpecialSkillCooldown <= 0 && SpecialSkill) {
    skill = SpecialSkill;
    special = true;
  }
  const auto& R = EntityManager::Stats();
  if (skill && skill->MetConditions(this)) {
    attackDelay = GetStat(R.ST_AttackSpeed);
    // The handle is kept in a member so that SkillRunning and Interrupt can see the skill. The
    // wait below uses its own copy, because the member may be cleared or replaced in the meantime.
    currentSkillRoutine = RunSkill(skill);
    const RoutineHandle h = currentSkillRoutine;
    if (h && IsRoutineRunning(h)) co_await WaitUntil([this, h] { return !IsRoutineRunning(h); });
    OnSkillFinished.Raise(this);
    if (special) TempSpecialSkillCooldown = SpecialSkillCooldown;
    // Cleared after OnSkillFinished, so listeners can still read what the skill left in TempData.
    TempData.Clear();
    currentSkillRoutine = {};
    // The index wraps at the end: three skills run as 0, 1, 2, 0. A special moves it on as well.
    if (++skillIndex >= static_cast<int>(Skills.size())) skillIndex = 0;
    if (!StickyTarget) currentTarget.Reset();
    // The attack speed stat is used as seconds to wait, so a larger value means fewer attacks.
    co_await WaitForSeconds(GetStat(R.ST_AttackSpeed));
    MoveType = MoveTypes::IDLE;
  } else if (!CurrentTarget()) {
    MoveType = MoveTypes::IDLE;
  } else {
    // The skill cannot be used on this target, so it is dropped. Unless a new one is set first,
    // DoMove then falls back to IDLE.
    currentTarget.Reset();
    MoveType = MoveTypes::MOVE;
    SetAnimation(AnimationTypes::WALK);
  }
  co_await NextFrame();
}

RoutineHandle Entity::RunSkill(Skill* skill) {
  if (!skill) return {};
  return StartRoutine(skill->Execute(this));
}

namespace {
Routine RunAndClear(Entity* e, Skill* skill) {
  const RoutineHandle h = e->RunSkill(skill);
  if (h && e->IsRoutineRunning(h)) co_await WaitUntil([e, h] { return !e->IsRoutineRunning(h); });
  // TempData is shared with the attack step. Clearing it while an attack skill runs would take
  // away the data that skill is working with.
  if (!e->SkillRunning()) e->TempData.Clear();
}
}  // namespace

RoutineHandle Entity::ExecuteSkill(Skill* skill) {
  if (!skill) return {};
  // The returned handle belongs to the wrapper, so it counts as running until the skill has ended
  // and the clean-up is done.
  return StartRoutine(RunAndClear(this, skill));
}

// ---------------------------------------------------------------- damage and healing

void Entity::Damage(Entity* source, float amount, bool hideDamageNumbers) {
  if (HasStatus(StatusTypes::IMMUNE)) return;
  // Halves round to the even number: 2.5 becomes 2 and 3.5 becomes 4.
  float d = static_cast<float>(Helper::RoundHalfEven(amount));
  if (!isDead) {
    bool crit = false, superCrit = false;
    if (source) {
      const int r = Random::Range(0, 101);
      // Chances are percentages held against a whole roll: 25 succeeds on rolls 0 to 24, and 0
      // cannot succeed because the comparison is strict.
      if (source->GetCritChance() > static_cast<float>(r)) {
        crit = true;
        // Critical damage is a multiplier: a hit of 10 at 1.5 gives 15, and a super crit doubles
        // that to 30.
        const float c = static_cast<float>(Helper::RoundHalfEven(source->GetCritDamage() * d));
        const int r2 = Random::Range(0, 101);
        superCrit = source->GetStat(EntityManager::Stats().ST_SuperCritChance) > static_cast<float>(r2);
        d = superCrit ? 2 * c : c;
      }
    }
    const float before = GetCurHealth();
    SetCurHealth(std::clamp(before - d, 0.0f, std::max(0.0f, GetMaxHealth())));
    // The source is credited with the health really lost: a hit of 50 on 30 health counts 30,
    // while the number shown and the health event carry 50.
    if (source) source->AddDamageDealt(before - GetCurHealth());
    // An entity already being pushed keeps its push or throw animation instead of switching to
    // HURT.
    if (HasStatus(StatusTypes::PUSHABLE) && State != StateTypes::PUSHED)
      PlayAnimation(AnimationTypes::HURT, AnimationTypes::IDLE);
    if (DisplayDamage && !hideDamageNumbers) {
      const std::string text = "-" + Helper::NumberString(d, true, true) + (superCrit ? "!!" : crit ? "!" : "");
      ShowNumber(text, superCrit ? 2 : crit ? 1 : 0);
    }
    StartRoutine(SpriteFlash(0, 0, 4));
    if (GetCurHealth() <= 0) {
      if (source && source->Faction == FactionTypes::PLAYER)
        StatisticManager::AddStatistic(StatisticManager::StatisticTypes::KILLED, "all", 1);
      Die();
    }
  }
  OnHealthUpdate.Raise(-d);
}

void Entity::ShowNumber(const std::string& text, int colorKind) {
  auto* pm = PopoffTextManager::Ins();
  if (!pm) return;
  // Heals appear in the world at the entity. Damage does too, except on a PLAYER entity, whose
  // number goes next to its hero icon and is left out if there is no icon position.
  const bool anyCrit = colorKind > 0;
  if (colorKind < 0) {  // heal
    pm->ShowTextWorld(text, Position(), Color{0.2f, 0.9f, 0.3f, 1}, 0.5f, 0.75f, 1, 1);
    return;
  }
  if (Faction != FactionTypes::PLAYER) {
    Color c = Color::White();
    if (auto* em = EntityManager::Ins()) c = colorKind == 2 ? em->ColorSuperCrit : colorKind == 1 ? em->ColorCrit : c;
    pm->ShowTextWorld(text, Position(), c, 0.5f, 0.75f, anyCrit ? 2.0f : 1.0f, 1);
  } else if (auto icon = CombatContext::HeroIconScreenPosition(ID)) {
    pm->ShowText(text, *icon + Vec2{0, 40}, Color{1, 0.2f, 0.2f, 1}, 0, 0.5f, anyCrit ? 1.0f : 0.5f, 0.5f);
  }
}

void Entity::Heal(Entity* source, float amount, bool hideDamageNumbers) {
  if (amount <= 0) return;
  const float h = static_cast<float>(Helper::RoundHalfEven(amount));
  if (!isDead) {
    SetCurHealth(std::clamp(GetCurHealth() + h, 0.0f, std::max(0.0f, GetMaxHealth())));
    if (!hideDamageNumbers) ShowNumber("+" + Helper::NumberString(h, true, true), -1);
  }
  // The event carries the full rounded amount, not the part that fitted: healing 10 at 95 of 100
  // raises 10 though 5 were gained.
  OnHealthUpdate.Raise(h);
}

// ---------------------------------------------------------------- push, death, removal

void Entity::Push(Vec2 dir, bool throwEntity) {
  if (HasStatus(StatusTypes::IMMUNE)) return;
  if (!HasStatus(StatusTypes::PUSHABLE) && !HasStatus(StatusTypes::THROWABLE)) return;
  float w = GetStat(EntityManager::Stats().ST_Weight);
  // A weight of 0 would divide by zero below, so it counts as 1.
  if (w == 0) w = 1;
  // Weight reduces both the direction and the strength: a push of (6, 0) at weight 2 gives a
  // direction of (3, 0) and a strength of 3, capped by maxPushVal.
  SetMoveDir(dir / w);
  pushDir = 1;
  currentPush = std::min(maxPushVal, dir.Magnitude() / w);
  MoveType = MoveTypes::IDLE;
  wakeupTime = WakeupTime;
  currentTarget.Reset();
  // A push in mid-air renews strength, direction and wake-up time but lets the running flight and
  // its animation finish.
  if (airTimer > 0) return;
  if (throwEntity && HasStatus(StatusTypes::THROWABLE)) {
    airTimer = 1;
    isAirBorne = true;
    PlayAnimation(AnimationTypes::THROW, isDead ? AnimationTypes::DEATH : AnimationTypes::THROW);
  } else {
    PlayAnimation(AnimationTypes::PUSH, AnimationTypes::LYING_DOWN);
  }
  // The state is set before Interrupt so that the brain it restarts finds PUSHED and waits instead
  // of beginning a step.
  State = StateTypes::PUSHED;
  if (SkillRunning() && !HasStatus(StatusTypes::UNINTERRUPTIBLE)) Interrupt();
}

void Entity::Interrupt() {
  StopRoutine(currentSkillRoutine);
  TempData.Clear();
  // This also ends the brain, a hit flash and a corpse's fade, not just the skill. The lines below
  // have to put each of them right again.
  StopAllRoutines();
  // A hit flash stopped halfway would stay on (a white corpse).
  EntityVisuals::SetFlash(SpriteHolder, 0);
  currentSkillRoutine = {};
  StartBrain();
  // A corpse keeps its appointment with removal.
  if (isDead && deathRemoveAt >= 0) {
    // The fade restarts with the time that is left and without a delay: with removal due at 12.0
    // and the clock at 11.4, it takes 0.6 seconds.
    const float left = static_cast<float>(std::max(0.0, deathRemoveAt - Time::time));
    StartRoutine(DeathSequence(0, left));
  }
}

void Entity::Shove(Vec3 offset) {
  if (GetCurHealth() <= 0) return;
  GetNode().SetPosition(GetNode().Position() + offset);
}

void Entity::Die() {
  if (isDead) return;
  // Set before drops and events, so a listener that leads back here returns at once and the
  // rewards are paid a single time.
  isDead = true;
  auto* em = EntityManager::Ins();
  if (Faction == FactionTypes::ENEMY && em) {
    // Drops and the kill event come before UnregisterEntity, so listeners run while the enemy has
    // not yet been taken out by this method.
    em->PayKillDrops(*this);
    EntityManager::OnEnemyKilled().Raise(this);
  }
  PlayAnimation(AnimationTypes::DEATH, AnimationTypes::LYING_DOWN);
  if (em) em->UnregisterEntity(this);
  if (ShadowHolder) ShadowHolder->SetActive(false);
  // The planned end is stored so that Interrupt can restart the fade without delaying the removal.
  deathRemoveAt = Time::time + deathFadeOutDelay + deathFadeOutTime;
  StartRoutine(DeathSequence(deathFadeOutDelay, deathFadeOutTime));
}

Routine Entity::DeathSequence(float delay, float fadeTime) {
  if (delay > 0) co_await WaitForSeconds(delay);
  float t = 0;
  // A fadeTime of 0 skips the loop, which also avoids the division by it, and the entity is
  // removed at once.
  while (t < fadeTime) {
    EntityVisuals::SetDissolve(SpriteHolder, 1 - t / fadeTime);
    co_await NextFrame();
    t += Dt();
  }
  EntityVisuals::SetDissolve(SpriteHolder, 0);
  RemoveEntity();
}

Routine Entity::SpriteFlash(float fadeDelay, float fadeHold, float fadeSpeed) {
  if (!SpriteHolder) co_return;
  if (fadeDelay > 0) co_await WaitForSeconds(fadeDelay);
  if (fadeHold > 0) {
    EntityVisuals::SetFlash(SpriteHolder, 1);
    co_await WaitForSeconds(fadeHold);
  }
  float blend = 0;
  // The flash fades from 1 to 0 in 1 / fadeSpeed seconds, a quarter of a second for the 4 that
  // Damage passes. fadeSpeed must be positive, or the loop does not end.
  while (blend < 1) {
    EntityVisuals::SetFlash(SpriteHolder, 1 - blend);
    co_await NextFrame();
    blend += Dt() * fadeSpeed;
  }
  EntityVisuals::SetFlash(SpriteHolder, 0);
}

void Entity::RemoveEntity() {
  // Removal can be asked for by the screen check and by the death fade; the second request does
  // nothing.
  if (GetNode().IsDestroyed()) return;
  BaseEntiity::RemoveEntity();
  GetScene().Destroy(&GetNode());
}

// ---------------------------------------------------------------- contacts

void Entity::OnTriggerStay(Collider2D* other) {
  if (!other || State != StateTypes::NORMAL) return;
  Entity* o = other->GetComponent<Entity>();
  bool counts = false;
  if (o) {
    counts = o->Faction == Faction;
  } else if (auto* obstacle = other->GetComponent<Obstacle>()) {
    counts = Vec2::Distance(Position(), other->GetNode().Position2D()) <= obstacle->Radius;
  }
  if (!counts) return;
  const float dt = Dt();
  // b points from the other object towards this one, so -b moves the other away and b moves this
  // one away.
  const Vec2 b = Position() - other->GetNode().Position2D();
  const auto& R = EntityManager::Stats();
  // The entity that is no heavier gives way. With b (0.5, 0) and dt 0.02 it is shifted by (-0.01,
  // 0); otherwise this entity adds (0.2, 0) to extraDir and drifts off through PerformMove. An
  // obstacle has no weight here, so this entity yields to it.
  if (o && o->GetStat(R.ST_Weight) <= GetStat(R.ST_Weight)) {
    o->Shove(Vec3{-b * dt, 0});
  } else {
    extraDir += b * std::min(1.0f, 20 * dt);
  }
}

// Leaving one contact clears the separation from all of them; those still touching build it up
// again through OnTriggerStay.
void Entity::OnTriggerExit(Collider2D*) { extraDir = {0, 0}; }

void Entity::OnTriggerEnter(Collider2D* other) {
  if (!other || Faction != FactionTypes::PLAYER || State != StateTypes::NORMAL || GetCurHealth() <= 0) return;
  Entity* t = CurrentTarget();
  // Retargeting applies when something other than the living target is touched, so a fighter deals
  // with an opponent standing in its way.
  if (!t || t->GetCurHealth() <= 0 || t->Collider() == other) return;
  auto* physics = dynamic_cast<Physics2D*>(GetScene().Physics());
  if (!physics) return;
  const Vec2 dir = other->GetNode().Position2D() - Position();
  for (const RaycastHit2D& hit : physics->Raycast(Position(), dir)) {
    Entity* e = hit.collider->GetComponent<Entity>();
    // A collider without an Entity ends the search, so opponents listed after it are not picked.
    if (!e) return;
    // Markers, proxies and anything that cannot be hurt stand on the field but are not
    // opponents: the ray looks past them.
    if (e == this || !e->IsTargetable()) continue;
    if (e->Faction != Faction) {
      SetTarget(e);
      MoveType = MoveTypes::MOVE;
      return;
    }
  }
}

// ---------------------------------------------------------------- movement and looks

Routine Entity::MoveTo(Vec2 pos, float speed, bool constantSpeed) {
  const Vec2 start = Position();
  const Vec2 d = (pos - start).Normalized();
  auto face = [&] {
    if (std::fabs(d.x) > 0.1f && SpriteHolder) {
      FaceX(*SpriteHolder, Sign(d.x));
      lastLookDir = SpriteHolder->LocalScale();
    }
  };
  // With constantSpeed the step is speed times the movement stat per second, so time grows with
  // distance. Otherwise speed is the share of the way covered per second: 2 takes half a second
  // for any distance. Both forms stop early when the entity dies or is pushed.
  if (constantSpeed) {
    const auto& R = EntityManager::Stats();
    while (!isDead && State == StateTypes::NORMAL && Vec2::Distance(Position(), pos) > 0.1f) {
      const Vec2 next = Vec2::MoveTowards(Position(), pos, Dt() * speed * GetStat(R.ST_MovementSpeed));
      GetNode().SetPosition(next);
      face();
      co_await NextFrame();
    }
  } else {
    float timer = 0;
    while (timer < 1 && !isDead && State == StateTypes::NORMAL) {
      timer += Dt() * speed;
      // Capping the timer at 1 makes the last step land exactly on pos instead of going past it.
      GetNode().SetPosition(Vec2::Lerp(start, pos, std::min(1.0f, timer)));
      face();
      co_await NextFrame();
    }
  }
}

void Entity::LookAtPosition(Vec2 target) {
  // A target straight above or below gives a difference of 0, which faces the entity right.
  const float sx = Sign(target.x - Position().x);
  if (SpriteHolder) {
    FaceX(*SpriteHolder, sx);
    lastLookDir = SpriteHolder->LocalScale();
  } else {
    lastLookDir.x = sx;
  }
}

void Entity::LookAtTarget(const Node* target) {
  if (target) LookAtPosition(target->Position2D());
}

void Entity::SetAnimation(AnimationTypes type) {
  // An entity may have no animator; animation requests then do nothing.
  if (animator) animator->SetAnimation(type);
}

void Entity::PlayAnimation(AnimationTypes type, AnimationTypes next, float length, bool force, bool canBeOverridden) {
  if (animator) animator->PlayAnimation(type, next, length, force, canBeOverridden);
}

void Entity::PlayAttackAnimation() { PlayAnimation(AnimationTypes::ATTACK, AnimationTypes::WALK); }

void Entity::PlayAnimationState(const std::string& clip, float customLength, bool force) {
  if (animator) animator->PlayClip(clip, AnimationTypes::IDLE, customLength, force, true);
}

}  // namespace ev
