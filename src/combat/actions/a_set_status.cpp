/*
 * Changes a victim's status flags and keeps what is needed to undo it in the acting entity's
 * TempData. Execute saves the old flags and the victim first, then applies the mode, and with
 * ResetAfter subscribes a one-time handler to the acting entity's OnSkillFinished.
 */
#include "combat/actions/a_set_status.h"

#include <memory>

#include "combat/combat_json.h"

namespace ev {

EV_REGISTER_ACTION(A_SetStatus, "A_SetStatus");

void A_SetStatus::LoadFields(const json& f, AssetDatabase&) {
  StatusToChange = static_cast<Entity::StatusTypes>(
      combat_json::Flags(f, "StatusToChange", 0,
                         {{"NONE", 0}, {"PUSHABLE", 1}, {"THROWABLE", 2}, {"IMMUNE", 4}, {"UNTARGETABLE", 8},
                          {"UNINTERRUPTIBLE", 16}},
                         name));
  Target = JsonGet<int32_t>(f, "Target", 0);
  Mode = combat_json::Enum<OperationModes>(
      f, "Mode", Mode, {{"SET", OperationModes::SET}, {"UNSET", OperationModes::UNSET}, {"TOGGLE", OperationModes::TOGGLE}},
      name);
  ResetAfter = JsonGet<bool>(f, "ResetAfter", true);
  keyTarget = JsonGet<std::string>(f, "keyTarget", keyTarget);
  keyStatus = JsonGet<std::string>(f, "keyStatus", keyStatus);
}

Routine A_SetStatus::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  Entity* victim = nullptr;
  if (Target == 1) victim = entity->CurrentTarget();
  else if (Target == 0) victim = entity;
  // A stored status under this key means a change is already pending. Running again would save the
  // changed flags as the old ones.
  if (!victim || entity->TempData.Has(keyStatus)) co_return;
  entity->TempData.Set(keyStatus, static_cast<int32_t>(victim->Status));
  entity->TempData.Set(keyTarget, Ref<Entity>(victim));
  const int bits = static_cast<int>(StatusToChange);
  int status = static_cast<int>(victim->Status);
  // With status 5 and bits 6, SET gives 7, UNSET gives 1 and TOGGLE gives 3.
  if (Mode == OperationModes::SET) status |= bits;
  else if (Mode == OperationModes::UNSET) status &= ~bits;
  else if (Mode == OperationModes::TOGGLE) status ^= bits;
  victim->Status = static_cast<Entity::StatusTypes>(status);
  if (ResetAfter) {
    // The handler needs its own token to unsubscribe, but the token exists only after Subscribe
    // returns; the shared pointer lets it be filled in afterwards.
    auto token = std::make_shared<EventToken>(0);
    const std::string kt = keyTarget, ks = keyStatus;
    *token = entity->OnSkillFinished.Subscribe([token, kt, ks](Entity* owner) {
      owner->OnSkillFinished.Unsubscribe(*token);
      auto* who = owner->TempData.Get<Ref<Entity>>(kt);
      auto* old = owner->TempData.Get<int32_t>(ks);
      if (who && old)
        if (Entity* v = who->Get()) v->Status = static_cast<Entity::StatusTypes>(*old);
      // Removing both keys lets the next run pass the check at the top of Execute.
      owner->TempData.Remove(kt);
      owner->TempData.Remove(ks);
    });
  }
  co_return;
}

}  // namespace ev
