// The proxy a bomb button throws with. Its crit chance and crit damage combine its own
// records with its bonus list and the player's research records, with no tier scaling and
// no cache, so research bought mid-fight counts on the next throw.
// Prefab component "FakeEntityBomb": the FakeEntity fields, ST_CritChance, ST_CritDamage.
#pragma once
#include "combat/fake_entity.h"

namespace ev {

class FakeEntityBomb : public FakeEntity {
 public:
  StatType* ST_CritChance = nullptr;
  StatType* ST_CritDamage = nullptr;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  float GetCritChance() override;
  float GetCritDamage() override;

 private:
  float PlayerCombined(StatType* type);
};

}  // namespace ev
