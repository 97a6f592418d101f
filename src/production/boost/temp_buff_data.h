// A stat bonus with a running clock: switched on by the generator's levels and by buff
// items. ID is both its identity and the key it is stored under.
#pragma once
#include <string>

#include "economy/loot.h"
#include "economy/stat.h"
#include "engine/asset_database.h"

namespace ev {

class TempBuffData : public Asset, public ILootGrant {
 public:
  std::string ID;
  std::string Name;
  std::string Icon;
  bool Stackable = true;  // not consulted: equal buffs always merge
  bool DisplayOnHUD = true;
  int32_t DurationInSeconds = 0;
  Stat BonusStat;

  // A buff whose bonus names no stat type would count nowhere; it is kept out of use.
  bool IsValid() const { return BonusStat.Type != nullptr; }
  void Load(const json& fields, AssetDatabase& db) override;

  // As loot: activated count times (equal buffs merge, so each adds its duration).
  std::string GrantName() const override { return Name; }
  std::string GrantIcon() const override { return Icon; }
  void Grant(int count) override;
};

}  // namespace ev
