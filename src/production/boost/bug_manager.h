// Schedules the flying bug: every MinutesBeforeSpawn minutes of real time the bat appears
// (again from a new edge if it is still out). A tapped bat opens the bug offer, whose prize
// comes from GetNextLoot. The bug field node follows the camera so the bat flies in view.
// Settings asset "BugSettings" (named "BugManager"): MinutesBeforeSpawn, LootPools [LootPool],
// GlowBat (prefab name).
#pragma once
#include <memory>
#include <vector>

#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class LootPool;
class LootEntry;
class GlowBat;
class Prefab;

class BugSettings : public Asset {
 public:
  int32_t MinutesBeforeSpawn = 3;
  std::vector<LootPool*> LootPools;
  const Prefab* GlowBatPrefab = nullptr;
  void Load(const json& fields, AssetDatabase& db) override;
};

// The bug offer as the bug manager sees it (the interface installs it).
class IBugOfferPanel {
 public:
  virtual ~IBugOfferPanel() = default;
  virtual void Show() = 0;
};

class BugManager : public Singleton<BugManager> {
 public:
  int32_t MinutesBeforeSpawn = 3;
  std::vector<LootPool*> LootPools;
  GlowBat* GlowBatPtr = nullptr;
  IBugOfferPanel* AdPanel = nullptr;

  BugManager() = default;
  explicit BugManager(const BugSettings* settings);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void CreateBug();
  // One entry rolled from a pool picked by weight; null when nothing comes out.
  std::unique_ptr<LootEntry> GetNextLoot() const;
  int BugsCreated() const { return bugsCreated; }
  int BugsTapped() const { return bugsTapped; }

 private:
  Routine Spawning();
  const Prefab* batPrefab = nullptr;
  int bugsCreated = 0;
  int bugsTapped = 0;
  Subscription tapWatch;
};

}  // namespace ev
