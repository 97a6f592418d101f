/*
 * Drives a player hero as a combat entity: it keeps the tier in step with HeroManager, joins the
 * stat sources and picks what to do in an idle frame. The two event subscriptions live from
 * OnEnable to OnDisable, and one flag keeps them paired. A wave transition drops skill, target and
 * movement before the brain starts again, while DoIdle finds a target or walks on.
 */
#include "run/hero.h"

#include "combat/combat_context.h"
#include "combat/entity_manager.h"
#include "engine/prefab.h"
#include "research/skill_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/hero_manager.h"
#include "run/spawn_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(Hero, "Hero");

namespace {
constexpr float kDefaultEndYLevel = 80;
}

void Hero::Awake() {
  Entity::Awake();
  Faction = FactionTypes::PLAYER;
  RefreshTier();
}

void Hero::Start() {
  // Repeats the read from Awake, which leaves the tier alone when HeroManager has no instance yet.
  RefreshTier();
  Entity::Start();
}

void Hero::RefreshTier() {
  if (HeroManager* hm = HeroManager::Ins()) SetTier(hm->GetHeroTier(ID));
}

void Hero::OnEnable() {
  Entity::OnEnable();
  if (subscribed) return;
  upgradeToken = Subscription(HeroManager::OnHeroUpgraded(), [this](const std::string& id) {
    // The event is raised with the id of whichever hero changed, so other heroes' upgrades are
    // filtered out here.
    if (id == ID) RefreshTier();
  });
  transitionToken = Subscription(GameManager::OnWaveTransition(), [this] { OnWaveTransition(); });
  subscribed = true;
}

void Hero::OnDisable() {
  Entity::OnDisable();
  if (!subscribed) return;
  upgradeToken.Reset();
  transitionToken.Reset();
  subscribed = false;
}

float Hero::GetEntitySpecificStat(StatType* type, const StatList* bonus, const StatList* extra) {
  // Bonus records, then research, then what the caller adds, then the temporary buffs.
  SkillManager* sm = SkillManager::Ins();
  const StatList* research = sm ? &sm->GetStats() : nullptr;
  return Stats.GetStat(type, {bonus, research, extra, SkillManager::TemporaryBuffStats()});
}

float Hero::GetCritDamage() {
  SkillManager* sm = SkillManager::Ins();
  const StatList* research = sm ? &sm->GetStats() : nullptr;
  return Stats.GetStat(EntityManager::Stats().ST_CritDamage, {&bonusStats, research});
}

void Hero::OnWaveTransition() {
  if (isDead) return;  // a corpse keeps its removal; nothing to restart
  StopAllRoutines();
  currentSkillRoutine = {};
  MoveType = MoveTypes::IDLE;
  currentTarget.Reset();
  TempData.Clear();
  SetMoveDir({0, 0});
  StartBrain();
}

Routine Hero::DoIdle() {
  SetMoveDir({0, 0});
  auto* em = EntityManager::Ins();
  if (em && !em->EntitiesCanAct()) co_return;
  Entity* t = CurrentTarget();
  // A living target is kept; the search runs again only when it is gone or dead.
  if ((!t || t->IsDead()) && em) {
    t = em->GetNearestEntityOfType(FactionTypes::ENEMY, Position(), true);
    SetTarget(t);
  }
  float camY = 0, viewTop = 0;
  if (CameraController* cc = CameraController::Ins()) {
    camY = cc->Height();
    // With the camera at 10 and a half height of 12 the limit is 20, so an enemy at 20.5 is not
    // chased yet.
    viewTop = camY + cc->OrthoSize() - 2;
  } else {
    const CombatContext::Field f = CombatContext::GetField();
    camY = f.cameraPosition.y;
    viewTop = camY + f.cameraHalfHeight - 2;
  }
  if (t && !t->IsDead() && t->Position().y <= viewTop) {
    MoveType = MoveTypes::SEEK;
  } else {
    SpawnManager* spm = SpawnManager::Ins();
    const float endY = spm ? static_cast<float>(spm->EndYLevel) : kDefaultEndYLevel;
    // The camera's height decides, not the hero's: with an end level of 80 the walk goes on until
    // the camera reaches 90.
    if (camY < endY + 10) {
      SetMoveDir({0, 1});
      SetAnimation(AnimationTypes::WALK);
    }
  }
  co_await NextFrame();
}

}  // namespace ev
