// An aura a champion or boss can carry: extra stat records, optionally replaced status
// flags, and a skill fired every MaxCooldown seconds from the carrier or a proxy entity.
#pragma once
#include <string>
#include <vector>

#include "combat/entity.h"
#include "core/helper.h"
#include "economy/stat.h"
#include "engine/asset_database.h"

namespace ev {

class Skill;
class Prefab;

class AuraObject : public Asset, public IWeightedItem {
 public:
  int32_t Weight = 1;
  Skill* AuraSkill = nullptr;
  float MaxCooldown = 1;
  const Prefab* FakeEntityPtr = nullptr;
  std::string AuraIcon;
  bool UseCastersStats = true;
  bool UseCastersTier = true;
  bool UseFakeEntity = true;
  bool OverrideStatus = false;
  Entity::StatusTypes CustomStatus = Entity::StatusTypes::NONE;
  StatList ExtraStats;
  std::vector<AuraObject*> ConflictingAuras;

  int GetWeight() const override { return Weight; }
  void Load(const json& fields, AssetDatabase& db) override;
  // Either lists the other.
  bool ConflictsWith(const AuraObject* other) const;
};

}  // namespace ev
