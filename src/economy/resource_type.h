// One resource of the ledger: a currency, an ore, a counter. The asset name is the
// resource's persistent id; screens listen to OnResourceUpdated per resource.
#pragma once
#include <string>

#include "engine/asset_database.h"
#include "engine/event.h"

namespace ev {

class ResourceType : public Asset {
 public:
  // Where a gain is announced.
  enum class ScrollerTypes : int32_t { LEFT = 0, RIGHT = 1, SCREEN = 2, NONE = 3 };

  std::string Name;
  std::string Icon;  // sprite id
  ScrollerTypes ScrollerType = ScrollerTypes::RIGHT;
  Event<ResourceType*> OnResourceUpdated;

  void Load(const json& fields, AssetDatabase& db) override;
  void TriggerUpdate() {
    if (OnResourceUpdated.HasListeners()) OnResourceUpdated.Raise(this);
  }
  ~ResourceType() override { OnResourceUpdated.Clear(); }
};

// The tokens of one hero (unlocks and tier-ups).
class ResourceTypeHeroToken : public ResourceType {
 public:
  std::string HeroID;
  void Load(const json& fields, AssetDatabase& db) override;
};

}  // namespace ev
