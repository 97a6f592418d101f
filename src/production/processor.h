// A production station: turns input resources into output resources over timed runs. Each
// station owns one timer group in the timer keeper, named by its TypeID; every queued run is
// one job there. Runs are paid for when they are queued and pay out when they are collected
// (by themselves, or by the player on a manual station). Finishing grants crafting
// experience; refineries and crafting stations then roll their success chance and pay the
// output. The screen's queue button, labels and time bar read this state.
//
// Prefab component "Processor" (also "Refinery", "CraftingProcessor"), fields: TypeID, Name,
// Description, Icon, Duration, EXPPerCraft, MaxAllowedEntries, AutoCollect, CanRunAtSameTime,
// RequiredLevel, RequiredPrestigeLevel, RT_CraftingExperience, ST_RefineryQueue,
// ResourceInput / ResourceOutput [{Type, Amount}].
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "production/time_keeper.h"

namespace ev {

class StatType;

class Processor : public Component {
 public:
  std::string TypeID;
  std::string Name;
  std::string Description;
  std::string Icon;  // sprite id shown on the station
  float Duration = 5;
  float EXPPerCraft = 1;
  int32_t MaxAllowedEntries = -1;
  bool AutoCollect = true;
  bool CanRunAtSameTime = false;
  int32_t RequiredLevel = 0;
  int32_t RequiredPrestigeLevel = 0;
  ResourceType* RT_CraftingExperience = nullptr;
  StatType* ST_RefineryQueue = nullptr;
  std::vector<ResourceData> ResourceInput;
  std::vector<ResourceData> ResourceOutput;
  bool IsAvailable = false;
  Event<> OnProcessorUpdated;

  // Every station alive, in creation order (the screen lists them so).
  static const std::vector<Processor*>& All();
  static Processor* Find(const std::string& typeID);

  ~Processor() override;
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // False when the queue is at its limit (the length test is skipped for an empty queue),
  // otherwise whatever AdditionalRequirement says.
  bool CanAddToQueue() const;
  // MaxAllowedEntries plus the queue stat cut to an integer; -1 without a limit.
  int GetMaxAllowedEntries() const;
  bool HasResources() const;
  // The add-maximum count: the free places (when there is a limit), then what the inputs
  // pay for; never below 0.
  int MaxCount() const;

  // One run: paid, then queued. False (nothing taken) when it cannot be queued.
  bool QueueEntry();
  bool QueueEntry(const std::vector<TimeData::MetaData>& metaData);
  bool QueueEntry(const std::vector<TimeData::MetaData>& metaData, float customDuration, bool canRunAtSameTime);
  // Up to count runs at once (no more than MaxCount()), paid together; the number queued.
  int QueueEntries(int count);
  // Collects the head run of a manual station once it has run down.
  void CollectHead();
  // The station's queue, or nullptr when it is empty.
  const TimeKeeper::Queue* CheckActiveEntries() const;
  int QueueLength() const;
  void TriggerUpdate() { OnProcessorUpdated.Raise(); }

  // The length of one fresh run at the current refinement speed.
  float FreshRunSeconds() const;
  // Set when an input or output names a resource the content does not have: the station
  // never queues (it would charge or pay nothing in place of something).
  bool HasContentError() const { return contentError; }
  const std::string& RequirementsText() const { return requirementsText; }

  void OnTimerCollected(const std::string& typeID, const TimeData* data);

 protected:
  virtual bool AdditionalRequirement() const { return true; }
  virtual void _OnTimerCollected(const TimeData& data) {}
  // Pay for count runs; false takes nothing.
  virtual bool _QueueEntries(int count) { return true; }
  virtual bool _QueueEntry() { return true; }
  // Whether a batch may be queued at all (crafting stations: their requirements; refineries:
  // always).
  virtual bool BatchAllowed() const { return IsAvailable; }
  bool AddRuns(int count, const std::vector<TimeData::MetaData>& metaData, float duration);
  void ReadProcessorFields(const nlohmann::json& fields, AssetDatabase& db);
  bool PayInputs(int count);
  float StatValue(const StatType* type) const;

  bool contentError = false;
  std::string requirementsText;

 private:
  Subscription collectedWatch;
};

}  // namespace ev
