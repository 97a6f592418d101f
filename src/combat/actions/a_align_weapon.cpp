/*
 * Copies the authored flag into the entity's GunRotatorController and finishes without waiting; a
 * null entity or one without that component is left as it is.
 */
#include "combat/actions/a_align_weapon.h"

#include "combat/entity.h"
#include "combat/gun_rotator.h"

namespace ev {

EV_REGISTER_ACTION(A_AlignWeapon, "A_AlignWeapon");

void A_AlignWeapon::LoadFields(const json& f, AssetDatabase&) {
  EnableAlignWeapon = JsonGet<bool>(f, "EnableAlignWeapon", false);
}

Routine A_AlignWeapon::Execute(Entity* entity, Skill*) {
  if (entity)
    if (auto* c = entity->GetComponent<GunRotatorController>()) c->shouldAlign = EnableAlignWeapon;
  co_return;
}

}  // namespace ev
