/*
 * Works out one damage amount, then deals it in two passes: a direct hit on the current target for
 * RECTANGLE, then a loop over colliders taken from the shape, the pre-selected targets or a stored
 * position. Both passes share the victim count that MaxEntities limits. The entity's TempData
 * supplies the shooter, targets and position, and keeps the list of entities already hit.
 */
#include "combat/actions/a_attack.h"

#include <algorithm>
#include <optional>

#include "combat/attack_pattern.h"
#include "combat/combat_json.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"

namespace ev {

EV_REGISTER_ACTION(A_Attack, "A_Attack");

A_Attack::TargetTypes A_Attack::ReadTargetType(const json& j, const char* field, TargetTypes def,
                                               const std::string& owner) {
  using T = TargetTypes;
  return combat_json::Enum<T>(j, field, def,
                              {{"SELF", T::SELF}, {"CURRENT_TARGET", T::CURRENT_TARGET},
                               {"PRE_SELECTED_TARGETS", T::PRE_SELECTED_TARGETS}, {"SHOOTER", T::SHOOTER},
                               {"STORED_POSITION", T::STORED_POSITION}},
                              owner);
}

void A_Attack::LoadFields(const json& f, AssetDatabase& db) {
  AttackStatModifier = combat_json::Stats(f, "AttackStatModifier", db, name);
  CustomStatForDamage = db.Ref<StatType>(f, "CustomStatForDamage", name);
  Shape = EntityActions::ReadShape(f, "Shape", Shape, name);
  TargetType = ReadTargetType(f, "TargetType", TargetType, name);
  VariablePrefix = JsonGet<std::string>(f, "VariablePrefix", "");
  AttackSize = combat_json::V2(f, "AttackSize", AttackSize);
  ST_ExtraRangeStat = db.Ref<StatType>(f, "ST_ExtraRangeStat", name);
  HideDamageNumbers = JsonGet<bool>(f, "HideDamageNumbers", false);
  PushTarget = ReadTargetType(f, "PushTarget", PushTarget, name);
  PushStrength = JsonGet<float>(f, "PushStrength", 0.0f);
  PushOnKill = JsonGet<float>(f, "PushOnKill", 0.0f);
  MaxEntities = JsonGet<int32_t>(f, "MaxEntities", -1);
  Throw = JsonGet<bool>(f, "Throw", false);
  ThrowOnKill = JsonGet<bool>(f, "ThrowOnKill", false);
  AllowMultipleHits = JsonGet<bool>(f, "AllowMultipleHits", true);
}

Routine A_Attack::Execute(Entity* entity, Skill*) {
  // The wait comes before any reading, so positions, stats and the target are those at the moment
  // of the hit.
  if (Delay > 0) co_await WaitForSeconds(Delay);
  if (!entity) co_return;
  Vec2 size = AttackSize;
  if (ST_ExtraRangeStat) {
    const float extra = entity->GetEntitySpecificStat(ST_ExtraRangeStat);
    // The stat widens both axes: 1.5 by 2.0 with an extra range of 1 becomes 2.5 by 3.0.
    size += Vec2{extra, extra};
  }
  Entity* current = entity->CurrentTarget();
  // Without a target the entity stands in for it, so the shape query still gets a valid one.
  Entity* target = current ? current : entity;
  const std::vector<Collider2D*> shapeHits =
      AttackPattern::GetColliders(entity, target, Shape, size, TargetType == TargetTypes::CURRENT_TARGET);

  StatType* stat = CustomStatForDamage ? CustomStatForDamage : EntityManager::Stats().ST_AttackDamage;
  Entity* shooter = nullptr;
  if (auto* s = entity->TempData.Get<Ref<Entity>>("SHOOTER")) shooter = s->Get();
  float amount = 0;
  if (entity->Faction != Entity::FactionTypes::PLAYER) {
    amount = entity->GetStat(stat, &AttackStatModifier);
  } else {
    // A player-side entity that is not a hero deals damage from its shooter's stats when it has
    // one, otherwise from its own.
    Entity* source = (!entity->IsHero() && shooter) ? shooter : entity;
    // GetStat receives a pointer to this copy, so the action's own list cannot change through it.
    StatList modifiers = AttackStatModifier;
    amount = source->GetStat(stat, &modifiers, true);
  }

  Vec2 origin = entity->Position();
  int victims = 0;
  if (Shape == ActionShapes::RECTANGLE) {
    if (current) {
      entity->LookAtTarget(&current->GetNode());
      current->Damage(entity, amount, HideDamageNumbers);
      if (PushStrength > 0) {
        // The vector runs from the target towards the entity, or towards the shooter in the case
        // below, with PushStrength as its length.
        Vec2 dir = (entity->Position() - current->Position()).Normalized() * PushStrength;
        if (PushTarget == TargetTypes::SHOOTER && shooter)
          dir = (shooter->Position() - current->Position()).Normalized() * PushStrength;
        current->Push(dir, Throw);
      }
    }
    victims = 1;  // the direct hit counts even without a target
  }

  std::vector<Collider2D*> hits;
  // Parallel to hits, and filled only for pre-selected targets; where it has no entry, the push is
  // computed from origin instead.
  std::vector<Vec2> directions;
  // The prefix lets one entity hold several stored positions; it must match the key the position
  // was written under.
  const std::string storedKey = VariablePrefix + "TARGET_POSITION";
  std::optional<Vec2> stored;
  if (const Vec2* p = entity->TempData.Get<Vec2>(storedKey)) stored = *p;
  switch (TargetType) {
    case TargetTypes::PRE_SELECTED_TARGETS: {
      auto* targets = entity->TempData.Get<TempTargets>("TARGETS");
      // A missing list ends the action here, but a RECTANGLE attack has already made its direct
      // hit.
      if (!targets) co_return;
      for (auto& t : *targets) {
        // A collider that is gone is still added, as null, so that hits and directions keep the
        // same indexes; the loop skips it.
        hits.push_back(t.collider.Get());
        directions.push_back(t.direction.Normalized());
      }
      break;
    }
    case TargetTypes::STORED_POSITION:
      // Without a stored position hits stays empty and the loop does nothing.
      if (stored) hits = AttackPattern::GetCollidersAtPosition(entity, *stored, Shape, size);
      break;
    default: hits = shapeHits; break;
  }
  if (PushTarget == TargetTypes::STORED_POSITION) {
    // Dropping the pre-selected directions makes each push use origin: the stored position, or the
    // entity's own when none is stored.
    directions.clear();
    if (stored) origin = *stored;
  } else if (PushTarget == TargetTypes::CURRENT_TARGET && current) {
    origin = current->Position();
  }
  // Created only when missing, so victims recorded by an earlier attack stay excluded until the
  // entry is removed.
  if (!AllowMultipleHits && !entity->TempData.Has("HIT_ONCE")) entity->TempData.Set("HIT_ONCE", TempHitList{});

  for (size_t j = 0; j < hits.size(); ++j) {
    // A negative limit means no limit. With MaxEntities 1 a RECTANGLE attack stops at once,
    // because the direct hit has used up the count.
    if (MaxEntities >= 0 && victims >= MaxEntities) break;
    Collider2D* c = hits[j];
    if (!c || c->GetNode().IsDestroyed()) continue;
    // The current target has already taken the direct hit, so its collider must not be damaged
    // again.
    if (Shape == ActionShapes::RECTANGLE && current && c == current->Collider()) continue;
    Entity* victim = c->GetComponent<Entity>();
    if (!victim) continue;
    if (!AllowMultipleHits) {
      auto* list = entity->TempData.Get<TempHitList>("HIT_ONCE");
      if (list && std::find(list->begin(), list->end(), victim->ObjectId()) != list->end()) continue;
    }
    // Skipped colliders leave the loop before victims is raised, so allies do not use up
    // MaxEntities.
    if (victim->Faction == entity->Faction) continue;
    entity->LookAtTarget(&victim->GetNode());
    victim->Damage(entity, amount, HideDamageNumbers);
    if (!AllowMultipleHits)
      if (auto* list = entity->TempData.Get<TempHitList>("HIT_ONCE")) list->push_back(victim->ObjectId());
    ++victims;
    if (PushStrength != 0) {
      // The index test also covers the empty list, which sends the push to the origin-based
      // vector.
      Vec2 dir = j < directions.size() ? directions[j] * PushStrength
                                       : (origin - victim->Position()).Normalized() * PushStrength;
      // Read again after the damage above, so the vector follows whichever target the entity has
      // now. For SHOOTER it is measured from that target, not from the victim being pushed.
      Entity* now = entity->CurrentTarget();
      if (PushTarget == TargetTypes::SHOOTER && shooter && now)
        dir = (shooter->Position() - now->Position()).Normalized() * PushStrength;
      victim->Push(dir, Throw);
    }
  }
}

}  // namespace ev
