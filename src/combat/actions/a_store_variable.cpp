/*
 * Saves where the target stands so that it can be read later from the entity's TempData, then
 * gives up one frame.
 */
#include "combat/actions/a_store_variable.h"

#include "combat/combat_json.h"
#include "combat/entity.h"

namespace ev {

EV_REGISTER_ACTION(A_StoreVariable, "A_StoreVariable");

void A_StoreVariable::LoadFields(const json& f, AssetDatabase&) {
  VariableType = combat_json::Enum<VariableTypes>(f, "VariableType", VariableType,
                                                  {{"TARGET_POSITION", VariableTypes::TARGET_POSITION}}, name);
  VariablePrefix = JsonGet<std::string>(f, "VariablePrefix", "");
}

Routine A_StoreVariable::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  // A prefix of "a_" gives the key "a_TARGET_POSITION". Without a target nothing is written, so an
  // earlier value under that key remains.
  if (VariableType == VariableTypes::TARGET_POSITION)
    if (Entity* t = entity->CurrentTarget()) entity->TempData.Set(VariablePrefix + "TARGET_POSITION", t->Position());
  co_await NextFrame();
}

}  // namespace ev
