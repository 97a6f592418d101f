/*
 * Moves the entity at once, without a walk, and then gives up one frame. The frame is spent even
 * when there was no target to move to.
 */
#include "combat/actions/a_set_position.h"

#include "combat/combat_json.h"
#include "combat/entity.h"

namespace ev {

EV_REGISTER_ACTION(A_SetPosition, "A_SetPosition");

void A_SetPosition::LoadFields(const json& f, AssetDatabase&) {
  Targets = A_Attack::ReadTargetType(f, "Targets", Targets, name);
  AdditivePosition = JsonGet<bool>(f, "AdditivePosition", false);
  Position = combat_json::V2(f, "Position", Position);
}

Routine A_SetPosition::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  if (Targets == A_Attack::TargetTypes::CURRENT_TARGET) {
    if (Entity* t = entity->CurrentTarget()) entity->GetNode().SetPosition(t->Position());
  } else if (Targets == A_Attack::TargetTypes::SELF) {
    // At (2,1) with Position (3,0), the additive mode gives (5,1) and the absolute mode (3,0).
    const Vec2 p = AdditivePosition ? entity->Position() + Position : Position;
    entity->GetNode().SetPosition(Vec3{p, 0});
  }
  co_await NextFrame();
}

}  // namespace ev
