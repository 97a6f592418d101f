// Tap-combo bookkeeping authored on some templates. It has no behaviour of its own.
#pragma once
#include <cstdint>

#include "engine/component.h"

namespace ev {

class BonusDamageTapper : public Component {
 public:
  float TimePerTap = 0.2f;
  int32_t MaxStacks = 10;
  float timer = 0;
  int32_t currentStacks = 0;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
};

}  // namespace ev
