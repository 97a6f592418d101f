/*
 * Specializes Entity for enemies. Deserialize reads the wave bonuses and the targeting rule, Awake
 * scales the bonuses to the current wave, and DoIdle performs one idle step. That step keeps a
 * living target, looks for another when there is none, and switches to SEEK once a living target
 * is set.
 */
#include "combat/zombie.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/combat_json.h"
#include "combat/entity_manager.h"
#include "engine/prefab.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_COMPONENT(Zombie, "Zombie");

void Zombie::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Entity::Deserialize(f, db);
  const std::string owner = "zombie " + GetNode().name;
  // When the field is absent the list stays as it was, rather than being emptied.
  if (f.contains("BonusStatsPerWave")) BonusStatsPerWave = combat_json::Stats(f, "BonusStatsPerWave", db, owner);
  using T = DefaultTargetTypes;
  DefaultTargetType = combat_json::Enum<T>(f, "DefaultTargetType", DefaultTargetType,
                                           {{"NEAREST", T::NEAREST}, {"NEAREST_TOUGHEST", T::NEAREST_TOUGHEST},
                                            {"FARTHEST", T::FARTHEST}, {"FARTHEST_TOUGHEST", T::FARTHEST_TOUGHEST},
                                            {"RANDOM", T::RANDOM}, {"AREA", T::AREA}, {"ALL", T::ALL}},
                                           owner);
}

void Zombie::Awake() {
  Entity::Awake();
  // Set after the base Awake, so ENEMY holds whatever the base did with the faction.
  Faction = FactionTypes::ENEMY;
  // Joined at creation, before anyone reads a stat: the spawner reads the maximum health
  // right away, and a cache filled without these would hold until some stat update.
  // Records the spawner or an aura add afterwards join them.
  const int level = std::max(0, CombatContext::CurrentWave() - 1);
  // Wave 1 gives level 0 and wave 5 gives level 4; the clamp keeps wave 0 from giving -1.
  for (Stat& s : BonusStatsPerWave) s.level = level;
  SetBonusStats(BonusStatsPerWave);
}

void Zombie::StartEntity() { Entity::StartEntity(); }

Routine Zombie::DoIdle() {
  SetMoveDir({0, 0});
  // Off screen, the step ends before any targeting, so a zombie picks no target until it is
  // visible.
  if (!IsVisible()) {
    Wander();
    co_return;
  }
  Entity* t = CurrentTarget();
  auto* em = EntityManager::Ins();
  // A target at zero health counts as none. Without an entity manager the current target is left
  // unchanged.
  if ((!t || t->GetCurHealth() <= 0) && em) {
    const Vec2 p = Position();
    using T = DefaultTargetTypes;
    using FT = FactionTypes;
    Entity* pick = nullptr;
    switch (DefaultTargetType) {
      case T::NEAREST: pick = em->GetNearestEntityOfType(FT::PLAYER, p, false); break;
      case T::NEAREST_TOUGHEST: pick = em->GetNearestEntityOfType(FT::PLAYER, p, true); break;
      case T::FARTHEST: pick = em->GetFarthestEntityOfType(FT::PLAYER, p, false); break;
      case T::FARTHEST_TOUGHEST: pick = em->GetFarthestEntityOfType(FT::PLAYER, p, true); break;
      case T::RANDOM: {
        auto all = em->GetAllEntitiesOfType(FT::PLAYER, true, false);
        if (all && !all->empty()) pick = (*all)[static_cast<size_t>(Random::Range(0, static_cast<int>(all->size())))];
        break;
      }
      // AREA and ALL name no single entity, so pick stays null, the target is cleared and MoveType
      // is not changed here.
      default: break;
    }
    SetTarget(pick);
    t = pick;
  }
  // Health is checked again because the target may have just been replaced, possibly by null.
  if (t && t->GetCurHealth() > 0) MoveType = MoveTypes::SEEK;
  co_await NextFrame();
}

}  // namespace ev
