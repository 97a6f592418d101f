/*
 * Reads the shared tap settings and ties registration with the tap manager to the component being
 * enabled. The manager must exist before OnEnable runs, as registration is not tried again until
 * the next enable.
 */
#include "combat/tapping/tapable.h"

#include "combat/tapping/tap_manager.h"
#include "engine/asset_database.h"

namespace ev {

void Tapable::ReadTapableFields(const nlohmann::json& f) {
  useColliderForTap = JsonGet<bool>(f, "UseColliderForTap", useColliderForTap);
  DamagePerTap = JsonGet<int32_t>(f, "DamagePerTap", DamagePerTap);
  ExtraTapDistanceForColliders = JsonGet<float>(f, "ExtraTapDistanceForColliders", ExtraTapDistanceForColliders);
}

// Subclasses with fields of their own override this and call ReadTapableFields themselves.
void Tapable::Deserialize(const nlohmann::json& f, AssetDatabase&) { ReadTapableFields(f); }

void Tapable::OnEnable() {
  if (auto* m = TapManager::Ins()) m->RegisterTapable(this);
}

void Tapable::OnDisable() {
  if (auto* m = TapManager::Ins()) m->UnregisterTapable(this);
}

}  // namespace ev
