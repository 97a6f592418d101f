/*
 * Loads an aura's settings from its asset fields and answers whether two auras may be combined.
 * AuraController reads the loaded values when it equips a carrier, and its PickAuras relies on
 * ConflictsWith.
 */
#include "combat/aura_object.h"

#include <algorithm>

#include "combat/combat_json.h"
#include "combat/skill.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_ASSET(AuraObject, "AuraObject");

void AuraObject::Load(const json& f, AssetDatabase& db) {
  Weight = JsonGet<int32_t>(f, "Weight", 1);
  AuraSkill = db.Ref<Skill>(f, "AuraSkill", name);
  MaxCooldown = JsonGet<float>(f, "MaxCooldown", 1.0f);
  FakeEntityPtr = db.Ref<Prefab>(f, "FakeEntityPtr", name);
  AuraIcon = JsonGet<std::string>(f, "AuraIcon", "");
  UseCastersStats = JsonGet<bool>(f, "UseCastersStats", true);
  UseCastersTier = JsonGet<bool>(f, "UseCastersTier", true);
  UseFakeEntity = JsonGet<bool>(f, "UseFakeEntity", true);
  OverrideStatus = JsonGet<bool>(f, "OverrideStatus", false);
  // Each name stands for its own bit, so PUSHABLE with IMMUNE is 1 + 4 = 5. The sum is cast
  // straight to StatusTypes, so these numbers must stay equal to that enum's values.
  CustomStatus = static_cast<Entity::StatusTypes>(
      combat_json::Flags(f, "CustomStatus", 0,
                         {{"NONE", 0}, {"PUSHABLE", 1}, {"THROWABLE", 2}, {"IMMUNE", 4}, {"UNTARGETABLE", 8},
                          {"UNINTERRUPTIBLE", 16}},
                         name));
  ExtraStats = combat_json::Stats(f, "ExtraStats", db, name);
  ConflictingAuras = db.RefList<AuraObject>(f, "ConflictingAuras", name);
}

// Assets are compared by pointer. Looking in both lists makes the answer the same whichever aura
// is asked, so a conflict needs to be entered on one side alone. Null conflicts with nothing.
bool AuraObject::ConflictsWith(const AuraObject* other) const {
  if (!other) return false;
  auto lists = [](const AuraObject* a, const AuraObject* b) {
    return std::find(a->ConflictingAuras.begin(), a->ConflictingAuras.end(), b) != a->ConflictingAuras.end();
  };
  return lists(this, other) || lists(other, this);
}

}  // namespace ev
