/*
 * Turns an entity into a helper outside normal combat, and can widen its stat lookup with the
 * player's research and temporary buffs.
 */
#include "combat/fake_entity.h"

#include "engine/prefab.h"
#include "research/skill_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(FakeEntity, "FakeEntity");

void FakeEntity::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  Entity::Deserialize(f, db);
  UseGlobalSkillValues = JsonGet<bool>(f, "UseGlobalSkillValues", UseGlobalSkillValues);
}

void FakeEntity::Awake() {
  Entity::Awake();
  // Set after the base Awake, so these values stand whatever the base writes there.
  Indestructible = true;
  Status = StatusTypes::UNTARGETABLE;
}

float FakeEntity::GetEntitySpecificStat(StatType* type, const StatList* bonus, const StatList* extra) {
  if (UseGlobalSkillValues) {
    // With no live manager this falls through to the two-list lookup.
    if (SkillManager* sm = SkillManager::Ins()) {
      // The research records and the buffs; the rule itself filters them by type.
      return Stats.GetStat(type, {bonus, &sm->GetStats(), extra, SkillManager::TemporaryBuffStats()});
    }
  }
  return Stats.GetStat(type, {bonus, extra});
}

}  // namespace ev
