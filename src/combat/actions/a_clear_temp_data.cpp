/*
 * Removes one kind of TempData entry from the entity, then yields a frame; a null entity ends it
 * at once.
 */
#include "combat/actions/a_clear_temp_data.h"

#include "combat/combat_json.h"
#include "combat/entity.h"

namespace ev {

EV_REGISTER_ACTION(A_ClearTempData, "A_ClearTempData");

void A_ClearTempData::LoadFields(const json& f, AssetDatabase&) {
  using T = TempDataTypes;
  TempDataToDelete = combat_json::Enum<T>(f, "TempDataToDelete", TempDataToDelete,
                                          {{"TARGETS", T::TARGETS}, {"HIT_ONCE", T::HIT_ONCE}, {"SHOOTER", T::SHOOTER}},
                                          name);
  VariablePrefix = JsonGet<std::string>(f, "VariablePrefix", "");
}

Routine A_ClearTempData::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  const std::string key = TempDataKey(TempDataToDelete);
  // Removal goes by substring, so prefixed keys go too. Clearing HIT_ONCE lets a later A_Attack
  // start a new list and hit the same victims again.
  if (entity->TempData.Has(key)) entity->TempData.RemoveContaining(key);
  co_await NextFrame();
}

}  // namespace ev
