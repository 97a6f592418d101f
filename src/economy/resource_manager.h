// The resource ledger: one amount per resource the player ever touched, in the order they
// were first touched. Every price, reward, drop and counter goes through it. Additions are
// rounded (halves to even) and pass through the resource's gain multiplier; consuming checks
// first and never takes an amount below zero. Saved as "resources", the statistics record
// first.
#pragma once
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "economy/resource_data.h"
#include "economy/resource_scale.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class StatType;
class IResourceScroller;

// Gain multiplier of one resource: the product of the player's values of the listed stats.
struct MultiplierCombo {
  ResourceType* Resource = nullptr;
  std::vector<StatType*> Stats;
};

// The ledger itself and its save record. A deque so that entries handed out by
// GetResource stay valid while later entries are appended.
struct ResourceContainer {
  std::deque<ResourceData> AvailableResources;
};

// Authored settings of the ledger (asset kind "ResourceManagerSettings").
class ResourceManagerSettings : public Asset {
 public:
  ResourceType* RT_HardCurrency = nullptr;
  ResourceType* RT_SoftCurrency = nullptr;
  std::vector<MultiplierCombo> MultiplierCombos;
  std::vector<ResourceData> StartingResources;
  void Load(const json& fields, AssetDatabase& db) override;
};

class ResourceManager : public Singleton<ResourceManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "resources";
  static constexpr const char* kSaveableId = "resourceManager";

  ResourceType* RT_HardCurrency = nullptr;
  ResourceType* RT_SoftCurrency = nullptr;
  std::vector<MultiplierCombo> MultiplierCombos;
  std::vector<ResourceData> StartingResources;
  ResourceContainer SaveWrapper;

  // Raised once per entry by AddResources with the amount before any multiplier.
  static Event<ResourceType*, double>& OnGainedResource();

  ResourceManager() = default;
  explicit ResourceManager(const ResourceManagerSettings* settings);

  // Sets Ins, registers with the save store, loads "resources" (or gives the starting
  // resources to a new player).
  void Awake() override;
  void OnDestroy() override;

  // The entry of type, created with defaultValue when missing; null for a missing type.
  ResourceData* GetResource(const ResourceType* type, double defaultValue = 0);
  // Read-only look-up that never creates an entry (reports, displays).
  const ResourceData* PeekResource(const ResourceType* type) const;
  double GetAmount(const ResourceType* type) const;

  bool HasResource(const ResourceType* type) const;
  bool HasResource(const ResourceData& data, bool rounded) const;
  bool HasResource(const ResourceType* type, double amount, bool rounded) const;
  bool HasResources(const std::vector<ResourceData>& list, bool rounded) const;

  bool ConsumeResource(const ResourceData& data);
  bool ConsumeResource(ResourceType* type, int32_t amount);
  // All or nothing: if any element cannot be paid, nothing is taken.
  bool ConsumeResources(const std::vector<ResourceData>& list, bool rounded);

  // triggerImmediately is accepted for the callers' sake and has no effect.
  bool AddResource(ResourceType* type, double amount, bool triggerEvent = true, bool triggerImmediately = false,
                   bool allowDoubling = true);
  bool AddResource(const ResourceData& data, bool triggerEvent = true, bool allowDoubling = true);
  bool AddResources(const std::vector<ResourceData>& list, bool triggerEvent = true, bool triggerImmediately = false,
                    bool allowDoubling = true);
  // forceSave has no effect.
  ResourceData* SetResource(ResourceType* type, double amount, bool replaceStatistic = false, bool triggerEvent = true,
                            bool forceSave = false);

  float GetResourceMultiplier(const ResourceType* type) const;

  // Rolls each entry's drop chance and scales the ones that pay out by the modifier.
  std::vector<ResourceData> ScaleResources(const std::vector<ScaledResourceData>& resources, float modifier,
                                           bool addResources, bool averageValues = false);
  ResourceData ScaleResource(const ScaledResourceData& resource, float modifier, bool averageValues = false) const;

  void Save() override;
  void RegisterSaveable() override;

  // The gain announcer (set by the interface layer; null shows nothing).
  static void SetScroller(IResourceScroller* scroller);
  static IResourceScroller* Scroller();
  // The floating text of a SCREEN announcement: "+12 Gems".
  static std::string ScreenText(const ResourceType& type, double amount);

  // Stored entries whose resource is not in the content: kept aside (never offered to the
  // game) and written back on every save, so a content mistake never loses an amount.
  const std::vector<json>& UnknownStoredEntries() const { return unknownEntries; }

 private:
  ResourceData* Find(const ResourceType* type);
  const ResourceData* Find(const ResourceType* type) const;
  void Load();
  void Announce(const ResourceType& type, double amount) const;
  // Stores value as the entry's amount, held within the finite range (warned once a resource).
  void SetAmount(ResourceData& entry, double value);
  std::vector<json> unknownEntries;
  std::vector<std::string> warnedOverflow;
};

}  // namespace ev
