// The zone list and the current zone. The index is one preference key ("currentZone"), not
// part of any record. Loading a zone resets the wave's round, counts the REACHED_ZONE
// statistics and tells every listener (spawner, piles, drops, scenery, the game flow).
//
// Prefab component "AreaManager", fields: Areas [HeroesAreaInfo names, in zone order],
// AreaResources [{"ResourcesInArea": [resource names]}], one per zone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/singleton.h"
#include "run/run_progress_reset.h"

namespace ev {

class HeroesAreaInfo;
class ResourceType;

struct AreaResource {
  std::vector<ResourceType*> ResourcesInArea;
};

class AreaManager : public Singleton<AreaManager> {
 public:
  static constexpr const char* kZoneKey = "currentZone";

  std::vector<HeroesAreaInfo*> Areas;
  std::vector<AreaResource> AreaResources;
  static inline int32_t CurrentAreaIndex = 0;

  static Event<>& OnAreaChanged();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;

  // Null only when the zone list is empty.
  HeroesAreaInfo* GetCurrentInfo() const;
  HeroesAreaInfo* GetInfo(int index) const;
  int AreaCount() const { return static_cast<int>(Areas.size()); }
  // Moves there whatever the zone's requirements (the zone screen and scripts check them and
  // ClosedReason first; a tournament enters its own zone this way).
  void LoadArea(int index);
  // Why a player may not walk into the zone now, empty when it is open: the tournament zone
  // is open only during a tournament. The first zone is always open.
  static std::string ClosedReason(int index);
  // Every requirement of the zone is held (entering consumes none); false for no zone.
  bool RequirementsHeld(int index) const;
  // Null for an index outside the lists.
  ResourceType* GetZoneResource(int zoneIndex, int resourceIndex) const;

 private:
  RunProgressReset progressReset;  // what a Strength prestige calls
};

}  // namespace ev
