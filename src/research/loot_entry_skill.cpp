/*
 * Loads the base loot entry's fields first, then resolves the node reference that GetLoot returns.
 */
#include "research/loot_entry_skill.h"

#include "research/skill_object.h"

namespace ev {

EV_REGISTER_ASSET(LootEntrySkill, "LootEntrySkill");

void LootEntrySkill::Load(const json& f, AssetDatabase& db) {
  LootEntry::Load(f, db);
  SkillObj = db.Ref<SkillObject>(f, "SkillObj", name);
}

}  // namespace ev
