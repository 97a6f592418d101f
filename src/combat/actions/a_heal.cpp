/*
 * Heals one or several entities from an action asset. Execute picks who is healed by TargetType,
 * and HealOne works out the amount for each victim separately, so a percentage or stat can differ
 * between them.
 */
#include "combat/actions/a_heal.h"

#include "combat/combat_json.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "core/helper.h"

namespace ev {

EV_REGISTER_ACTION(A_Heal, "A_Heal");

void A_Heal::LoadFields(const json& f, AssetDatabase& db) {
  TargetType = JsonGet<int32_t>(f, "TargetType", 0);
  ValueType = combat_json::Enum<ValueTypes>(f, "ValueType", ValueType,
                                            {{"FLAT", ValueTypes::FLAT}, {"PERCENT", ValueTypes::PERCENT}}, name);
  Amount = JsonGet<float>(f, "Amount", 0.0f);
  UseStatsForAmount = JsonGet<bool>(f, "UseStatsForAmount", false);
  HealStatModifier = combat_json::Stats(f, "HealStatModifier", db, name);
  CustomStatForHealing = db.Ref<StatType>(f, "CustomStatForHealing", name);
}

void A_Heal::HealOne(Entity* v) {
  if (!v) return;
  float amount = Amount;
  // Stats win over ValueType: with this set, Amount and PERCENT are ignored.
  if (UseStatsForAmount) {
    StatType* stat = CustomStatForHealing ? CustomStatForHealing : EntityManager::Stats().ST_HealPower;
    if (v->Faction != Entity::FactionTypes::PLAYER) {
      amount = v->GetStat(stat, &HealStatModifier);
    } else {
      Entity* source = v;
      // A non-hero on the player's side, such as a projectile, heals with the stats of the entity
      // stored under SHOOTER, or its own when none is there.
      if (!v->IsHero())
        if (auto* s = v->TempData.Get<Ref<Entity>>("SHOOTER"); s && s->Get()) source = s->Get();
      amount = source->GetStat(stat, &HealStatModifier, true);
    }
  } else if (ValueType == ValueTypes::PERCENT) {
    // A share of maximum health: 15 percent of 200 heals 30.
    amount = static_cast<float>(Helper::RoundHalfEven(v->GetMaxHealth() * Amount / 100.0f));
  }
  v->Heal(v, amount, false);
}

Routine A_Heal::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  if (TargetType == 2) {
    auto* targets = entity->TempData.Get<TempTargets>("TARGETS");
    if (!targets) co_return;
    // Collected first, so a heal that changes TARGETS cannot disturb the walk over it. Entries
    // whose collider is gone are skipped.
    std::vector<Entity*> victims;
    for (auto& t : *targets)
      if (Collider2D* c = t.collider.Get())
        if (Entity* e = c->GetComponent<Entity>()) victims.push_back(e);
    for (Entity* e : victims) HealOne(e);
  } else if (TargetType == 1) {
    HealOne(entity->CurrentTarget());
  } else if (TargetType == 0) {
    HealOne(entity);
  }
  co_await NextFrame();
}

}  // namespace ev
