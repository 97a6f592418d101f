// Base of tappable components: registered with the tap manager while active.
// Fields: UseColliderForTap, DamagePerTap, ExtraTapDistanceForColliders.
#pragma once
#include <cstdint>

#include "combat/tapping/i_tapable.h"
#include "engine/component.h"

namespace ev {

class Tapable : public Component, public ITapable {
 public:
  bool useColliderForTap = false;
  int32_t DamagePerTap = 1;
  float ExtraTapDistanceForColliders = 0.5f;

  bool CanTap() override { return true; }
  bool UseColliderForTap() override { return useColliderForTap; }
  float TapDistance() override { return ExtraTapDistanceForColliders; }
  int DefaultDamage() override { return DamagePerTap; }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void ReadTapableFields(const nlohmann::json& fields);
};

}  // namespace ev
