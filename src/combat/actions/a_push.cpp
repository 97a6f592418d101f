/*
 * Loads the push settings and finishes without waiting a frame, leaving both entities where they
 * are.
 */
#include "combat/actions/a_push.h"

#include "combat/entity.h"

namespace ev {

EV_REGISTER_ACTION(A_Push, "A_Push");

void A_Push::LoadFields(const json& f, AssetDatabase&) {
  Strength = JsonGet<float>(f, "Strength", 0.0f);
  SameDirection = JsonGet<bool>(f, "SameDirection", false);
  Throw = JsonGet<bool>(f, "Throw", false);
}

// Needs a current target. Execute tests for one again, so it also copes with being started without
// this check.
bool A_Push::MetConditions(Entity* entity) { return entity && entity->CurrentTarget(); }

Routine A_Push::Execute(Entity* entity, Skill*) {
  if (entity && entity->CurrentTarget()) {
    const Vec2 dir = (entity->Position() - entity->CurrentTarget()->Position()).Normalized();
    (void)dir;
  }
  co_return;
}

}  // namespace ev
