/*
 * Works out a bomb's crit values afresh on each call, from stat types set on the prefab or else
 * the shared ones of EntityManager.
 */
#include "combat/bombs/fake_entity_bomb.h"

#include "combat/entity_manager.h"
#include "engine/prefab.h"
#include "research/skill_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(FakeEntityBomb, "FakeEntityBomb");

void FakeEntityBomb::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  FakeEntity::Deserialize(f, db);
  ST_CritChance = db.Ref<StatType>(f, "ST_CritChance", "FakeEntityBomb");
  ST_CritDamage = db.Ref<StatType>(f, "ST_CritDamage", "FakeEntityBomb");
}

float FakeEntityBomb::PlayerCombined(StatType* type) {
  if (!type) return 0;
  const StatList* research = nullptr;
  // The research pointer refers to this local list, so it must live until GetStat returns. Without
  // a SkillManager the pointer stays null.
  StatList ofType;
  if (SkillManager* sm = SkillManager::Ins()) {
    ofType = sm->GetStats(type);
    research = &ofType;
  }
  return Stats.GetStat(type, {&bonusStats, research});
}

float FakeEntityBomb::GetCritChance() {
  // A type set on the prefab wins over the shared one.
  return PlayerCombined(ST_CritChance ? ST_CritChance : EntityManager::Stats().ST_CritChance);
}

float FakeEntityBomb::GetCritDamage() {
  return PlayerCombined(ST_CritDamage ? ST_CritDamage : EntityManager::Stats().ST_CritDamage);
}

}  // namespace ev
