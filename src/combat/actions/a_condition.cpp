/*
 * Tests the entity's current target by distance or by health in MetConditions, while Execute adds
 * at most one frame of waiting.
 */
#include "combat/actions/a_condition.h"

#include "combat/combat_json.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"

namespace ev {

EV_REGISTER_ACTION(A_Condition, "A_Condition");

void A_Condition::LoadFields(const json& f, AssetDatabase&) {
  using C = ConditionTypes;
  ConditionType = combat_json::Enum<C>(f, "ConditionType", ConditionType,
                                       {{"DEFAULT_RANGE", C::DEFAULT_RANGE}, {"CUSTOM_RANGE", C::CUSTOM_RANGE},
                                        {"TARGET_ALIVE", C::TARGET_ALIVE}},
                                       name);
  CustomRangeVal = JsonGet<float>(f, "CustomRangeVal", 0.0f);
}

bool A_Condition::MetConditions(Entity* entity) {
  // Without a target each condition type fails, so the code below can use t freely.
  if (!entity || !entity->CurrentTarget()) return false;
  Entity* t = entity->CurrentTarget();
  const float d = Vec2::Distance(entity->Position(), t->Position());
  switch (ConditionType) {
    case ConditionTypes::DEFAULT_RANGE:
      // Range is measured between collider edges: with radii of 0.5 and 0.5 and a range of 2,
      // centres up to 3 apart pass.
      return d <= entity->ColliderRadius() + t->ColliderRadius() + entity->GetStat(EntityManager::Stats().ST_AttackRange);
    case ConditionTypes::CUSTOM_RANGE: return d <= entity->ColliderRadius() + t->ColliderRadius() + CustomRangeVal;
    case ConditionTypes::TARGET_ALIVE: return t->GetCurHealth() > 0;
  }
  return true;
}

Routine A_Condition::Execute(Entity*, Skill*) {
  // The default Duration of -1 skips the wait, so the gate costs no frame.
  if (Duration > 0) co_await NextFrame();
}

}  // namespace ev
