// A short-lived helper entity: a projectile, a bomb or an aura's proxy. Indestructible and
// untargetable (the registry's queries never return it); otherwise a full entity. With
// UseGlobalSkillValues its stats also take the player's research records.
#pragma once
#include "combat/entity.h"

namespace ev {

class FakeEntity : public Entity {
 public:
  bool UseGlobalSkillValues = false;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  float GetEntitySpecificStat(StatType* type, const StatList* bonus, const StatList* extra) override;
  // Helpers are not combatants: an area blast that sweeps over a projectile or a proxy leaves
  // it alone (else an enemy's projectile would die mid-flight and pay kill gold).
  void Damage(Entity* source, float amount, bool hideDamageNumbers) override {}
  bool CanDamage() override { return false; }
};

}  // namespace ev
