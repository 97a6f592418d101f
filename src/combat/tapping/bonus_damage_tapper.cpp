/*
 * Reads the tap timing and stack limit from the prefab, keeping the default for a field left out.
 */
#include "combat/tapping/bonus_damage_tapper.h"

#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(BonusDamageTapper, "BonusDamageTapper");

void BonusDamageTapper::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  TimePerTap = JsonGet<float>(f, "TimePerTap", TimePerTap);
  MaxStacks = JsonGet<int32_t>(f, "MaxStacks", MaxStacks);
}

}  // namespace ev
