// Every timed job of the game: the runs of the production stations and the timed effects
// that ride on a station's queue. One queue per timer group (a station's TypeID); only the
// head of a queue runs. A job's clock is the UTC wall clock, so queues move on while the
// game is closed; while it is open the head is counted down frame by frame in game time,
// so game speed makes it run faster. That accelerated progress is banked into the job's
// start before any re-timing from the wall clock, so a re-check never takes it back.
// The queues are static: they outlive a scene reload (a group is restored once per process).
//
// Prefab component "TimeKeeper", fields: ST_RefinementSpeed, ST_GameSpeed (stat names).
#pragma once
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "production/time_data.h"

namespace ev {

class StatType;

class TimeKeeper : public Singleton<TimeKeeper>, public ISaveable {
 public:
  static constexpr const char* kSaveableId = "timeKeeper";
  static constexpr const char* kBuffsGroup = "buffs";
  using Queue = std::deque<TimeData>;
  // (group id, job); the job is null when a whole queue was cleared. The job is a copy that
  // lives for the duration of the call.
  using JobEvent = Event<const std::string&, const TimeData*>;

  StatType* ST_RefinementSpeed = nullptr;
  StatType* ST_GameSpeed = nullptr;

  static JobEvent& OnAddedToQueue();
  static JobEvent& OnTimerFinished();
  static JobEvent& OnTimerCollected();
  static JobEvent& OnRemovedFromQueue();
  static Event<>& OnQeueUpdated();

  // The queues, by group id, in map order (the order every check walks them in).
  static const std::map<std::string, Queue>& Timers();
  static const std::vector<std::string>& ProcessorsRunningAtSameTime();
  // Forgets every queue and loaded group: a new game in the same process.
  static void ResetProcessState();

  // ---- queueing
  // A new job of the given length queued now; returns the queued copy.
  TimeData AddTimer(const std::string& typeID, float duration, std::vector<TimeData::MetaData> metaData = {},
                    bool autoCollect = true, bool canRunAtSameTime = false);
  // Appends a prepared job (its DateStart is kept); checks the group when it is the only entry.
  TimeData AddTimer(const std::string& typeID, TimeData data);
  // A manual head job that has run down leaves the queue and is announced as collected.
  void CollectTimer(const std::string& typeID, bool force = false);
  // Removes the job with data's Id from the group (nothing when it is not there).
  void RemoveEntry(const std::string& typeID, const TimeData& data);
  // Rush: the first count jobs end now (their bonus time stays).
  void FinishEntry(const std::string& typeID, int count, bool updateImmediately);
  // Empties one group, or every group when typeID is empty ("buffs" only with includeBuffs).
  void ClearEntries(const std::string& typeID, bool includeBuffs);
  // Time skip: every group (or only onlyGroup) gets the skipped seconds as bonus time, the
  // head first, then the jobs behind it while the budget lasts.
  void ReduceTime(float seconds, const std::string& onlyGroup = "");
  void RequestTimerUpdate() { CheckTimers(""); }

  // ---- reading
  bool HasDataOfType(const std::string& typeID) const;
  // The queue, or nullptr when it is missing or empty.
  const Queue* GetDataByType(const std::string& typeID) const;
  const TimeData* GetNextTimeData(const std::string& typeID) const;
  // Seconds until the whole queue has run down at the current refinement speed (0 when
  // empty; -1 when a job never runs down). What a rush of every job would skip.
  double SecondsUntilEmpty(const std::string& typeID) const;
  bool IsCountingDown(const std::string& typeID) const { return countDowns.count(typeID) > 0; }

  // ---- the check
  // Re-times the head of each group (or only `key`) from the wall clock, completes and
  // chains what has run down, and (re)starts the count-downs.
  void CheckTimers(const std::string& key = "");
  // The refinement speed changed: every job is re-scaled, then all groups are checked.
  void AdjustTimers();
  // Banks the count-downs' game-speed progress into their jobs' start.
  void AdjustTimersForSpeedBuff();
  // d divided by the refinement speed, halves to even (a speed of 0 or less counts as 1).
  float Scaled(float duration) const;

  // ---- records
  // Restores the group's stored queue once per process, then checks all groups.
  void Load(const std::string& typeID, bool canRunAtSameTime);
  void Save(const std::string& typeID);
  void Save() override;
  void RegisterSaveable() override;

  // ---- lifecycle
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Routine CountDown(std::string group, uint64_t jobId);
  void StartCountDown(const std::string& group);
  // Stops the group's count-down after banking its progress.
  void StopCountDown(const std::string& group);
  void StopAllCountDowns();
  void Bank(const std::string& group);
  void CheckGroup(const std::string& group);
  float StatValue(const StatType* type, float fallback) const;

  struct CountDownInfo {
    RoutineHandle handle;
    uint64_t jobId = 0;  // the head it was started for
  };
  std::map<std::string, CountDownInfo> countDowns;
  Subscription refinementWatch;
  // A check raised from inside a check is folded into the running one.
  bool checking = false;
  bool pendingAll = false;
  std::set<std::string> pendingKeys;
};

}  // namespace ev
