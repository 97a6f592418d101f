// A named quantity that stat records contribute to ("ST_Health", "ST_AttackDamage", ...).
// Compared by identity. Owners that cache combined values listen to OnStatUpdated.
#pragma once
#include <string>

#include "engine/asset_database.h"
#include "engine/event.h"

namespace ev {

class StatType : public Asset {
 public:
  std::string Name;
  std::string Description;
  std::string Icon;  // sprite id
  Event<StatType*> OnStatUpdated;

  void Load(const json& fields, AssetDatabase& db) override;
  void TriggerUpdate() {
    if (OnStatUpdated.HasListeners()) OnStatUpdated.Raise(this);
  }
  ~StatType() override { OnStatUpdated.Clear(); }
};

// A stat type that only counts while its requirement holds (decided by a subclass).
class ConditionalStatType : public StatType {
 public:
  virtual bool MetRequirements() const { return false; }
};

}  // namespace ev
