/*
 * Chooses whom the entity's later actions work on. The nearest, farthest and random modes set a
 * single current target, while AREA and ALL leave that alone and store a list of colliders with
 * directions under "TARGETS" in TempData. Apply does the work without waiting, and Execute merely
 * wraps it as a routine.
 */
#include "combat/actions/a_target.h"

#include "combat/attack_pattern.h"
#include "combat/combat_json.h"
#include "combat/entity_manager.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_ACTION(A_Target, "A_Target");

void A_Target::LoadFields(const json& f, AssetDatabase& db) {
  using T = TargetTypes;
  using F = Entity::FactionTypes;
  TargetType = combat_json::Enum<T>(f, "TargetType", TargetType,
                                    {{"NEAREST", T::NEAREST}, {"NEAREST_TOUGHEST", T::NEAREST_TOUGHEST},
                                     {"FARTHEST", T::FARTHEST}, {"FARTHEST_TOUGHEST", T::FARTHEST_TOUGHEST},
                                     {"RANDOM", T::RANDOM}, {"AREA", T::AREA}, {"ALL", T::ALL}},
                                    name);
  FactionToTarget = combat_json::Enum<F>(f, "FactionToTarget", FactionToTarget,
                                         {{"PLAYER", F::PLAYER}, {"ENEMY", F::ENEMY}, {"NEUTRAL", F::NEUTRAL}}, name);
  Shape = EntityActions::ReadShape(f, "Shape", Shape, name);
  AreaSize = combat_json::V2(f, "AreaSize", AreaSize);
  ST_ExtraRangeStat = db.Ref<StatType>(f, "ST_ExtraRangeStat", name);
}

void A_Target::Apply(Entity* entity) {
  auto* em = EntityManager::Ins();
  if (!entity || !em) return;
  const Vec2 p = entity->Position();
  using T = TargetTypes;
  switch (TargetType) {
    case T::NEAREST: entity->SetTarget(em->GetNearestEntityOfType(FactionToTarget, p, false)); break;
    case T::NEAREST_TOUGHEST: entity->SetTarget(em->GetNearestEntityOfType(FactionToTarget, p, true)); break;
    case T::FARTHEST: entity->SetTarget(em->GetFarthestEntityOfType(FactionToTarget, p, false)); break;
    case T::FARTHEST_TOUGHEST: entity->SetTarget(em->GetFarthestEntityOfType(FactionToTarget, p, true)); break;
    case T::RANDOM: {
      auto all = em->GetAllEntitiesOfType(FactionToTarget, false, false);
      // Range excludes its upper bound, so the index stays below the size. With no candidates the
      // current target is kept.
      if (all && !all->empty())
        entity->SetTarget((*all)[static_cast<size_t>(Random::Range(0, static_cast<int>(all->size())))]);
      break;
    }
    case T::AREA: {
      // Works on a copy, because adding the stat to AreaSize itself would enlarge the area with
      // every use.
      Vec2 size = AreaSize;
      if (ST_ExtraRangeStat) {
        const float extra = entity->GetStat(ST_ExtraRangeStat);
        size += Vec2{extra, extra};
      }
      // The area is placed around the current target, or around the entity itself when it has
      // none.
      Entity* center = entity->CurrentTarget() ? entity->CurrentTarget() : entity;
      const Vec2 a = (center->Position() - p).Normalized();
      TempTargets map;
      for (Collider2D* c : AttackPattern::GetColliders(entity, center, Shape, size, true)) {
        Entity* e = c->GetComponent<Entity>();
        if (!e || e->Faction != FactionToTarget) continue;
        const Vec2 cp = c->GetNode().Position2D();
        // The foot is the collider's projection onto the line from the entity towards the centre.
        // With p (0,0), a (1,0) and cp (3,2) it is (3,0), so the stored direction is (0,-1), from
        // the collider back to the line.
        const Vec2 foot = p + a * Vec2::Dot(cp - p, a);
        map.push_back({Ref<Collider2D>(c), (foot - cp).Normalized()});
      }
      // An empty area keeps an earlier "TARGETS" list, whereas ALL below replaces it even with an
      // empty one.
      if (!map.empty()) entity->TempData.Set("TARGETS", std::move(map));
      break;
    }
    case T::ALL: {
      TempTargets map;
      // A missing result counts as an empty list, and entities without a collider are left out
      // because the list holds colliders. Their direction is zero, as no line is involved.
      for (Entity* e : em->GetAllEntitiesOfType(FactionToTarget, true, false).value_or(std::vector<Entity*>{}))
        if (Collider2D* c = e->Collider()) map.push_back({Ref<Collider2D>(c), Vec2{0, 0}});
      entity->TempData.Set("TARGETS", std::move(map));
      break;
    }
  }
}

Routine A_Target::Execute(Entity* entity, Skill*) {
  Apply(entity);
  co_return;
}

}  // namespace ev
