#include "production/time_keeper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/helper.h"
#include "core/record_reader.h"
#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "engine/process_reset.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(TimeKeeper, "TimeKeeper");

namespace {
struct State {
  std::map<std::string, TimeKeeper::Queue> timers;
  std::vector<std::string> loaded;
  uint64_t nextId = 0;
  TimeKeeper::JobEvent onAdded, onFinished, onCollected, onRemoved;
  Event<> onUpdated;
};
State& S() {
  static State s;
  return s;
}
UtcTime Now() { return WallClock::Current().UtcNow(); }

TimeKeeper::Queue* FindQueue(const std::string& group) {
  auto it = S().timers.find(group);
  return it == S().timers.end() ? nullptr : &it->second;
}
TimeData* FindJob(TimeKeeper::Queue& q, uint64_t id) {
  for (TimeData& t : q)
    if (t.Id == id) return &t;
  return nullptr;
}
}  // namespace

TimeKeeper::JobEvent& TimeKeeper::OnAddedToQueue() { return S().onAdded; }
TimeKeeper::JobEvent& TimeKeeper::OnTimerFinished() { return S().onFinished; }
TimeKeeper::JobEvent& TimeKeeper::OnTimerCollected() { return S().onCollected; }
TimeKeeper::JobEvent& TimeKeeper::OnRemovedFromQueue() { return S().onRemoved; }
Event<>& TimeKeeper::OnQeueUpdated() { return S().onUpdated; }
const std::map<std::string, TimeKeeper::Queue>& TimeKeeper::Timers() { return S().timers; }
const std::vector<std::string>& TimeKeeper::ProcessorsRunningAtSameTime() { return S().loaded; }

void TimeKeeper::ResetProcessState() {
  S().timers.clear();
  S().loaded.clear();
}

// ---------------------------------------------------------------- settings and lifecycle

void TimeKeeper::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  ST_RefinementSpeed = db.Ref<StatType>(f, "ST_RefinementSpeed", "TimeKeeper");
  ST_GameSpeed = db.Ref<StatType>(f, "ST_GameSpeed", "TimeKeeper");
}

void TimeKeeper::Awake() {
  SetIns(this);
  if (AssetDatabase* db = AssetDatabase::Current()) {
    if (!ST_RefinementSpeed) ST_RefinementSpeed = db->Get<StatType>("ST_RefinementSpeed");
    if (!ST_GameSpeed) ST_GameSpeed = db->Get<StatType>("ST_GameSpeed");
  }
  RegisterSaveable();
  S().timers.try_emplace(kBuffsGroup);
}

void TimeKeeper::OnEnable() {
  if (ST_RefinementSpeed)
    refinementWatch = Subscription(ST_RefinementSpeed->OnStatUpdated, [this](StatType*) { AdjustTimers(); });
  CheckTimers("");  // count-downs stop with the node; they come back with it
}

void TimeKeeper::OnDisable() {
  StopAllCountDowns();
  refinementWatch.Reset();
}

void TimeKeeper::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  if (Ins() == this) SetIns(nullptr);
}

void TimeKeeper::OnApplicationPause(bool paused) {
  if (paused) StopAllCountDowns();
  else CheckTimers("");  // completes what finished meanwhile
}

void TimeKeeper::OnApplicationQuit() {
  AdjustTimersForSpeedBuff();
  Save();
}

void TimeKeeper::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

float TimeKeeper::StatValue(const StatType* type, float fallback) const {
  if (!type) return fallback;
  const float v = PlayerStatSource::Get(type);
  return std::isfinite(v) && v > 0 ? v : fallback;
}

float TimeKeeper::Scaled(float duration) const {
  if (!std::isfinite(duration)) return 0;
  const float s = StatValue(ST_RefinementSpeed, 1.0f);
  return static_cast<float>(Helper::RoundHalfEven(static_cast<double>(duration) / s));
}

// ---------------------------------------------------------------- queueing

TimeData TimeKeeper::AddTimer(const std::string& typeID, float duration, std::vector<TimeData::MetaData> metaData,
                              bool autoCollect, bool canRunAtSameTime) {
  TimeData d;
  d.SetDateStart(Now());
  d.Duration = duration;
  d.ScaledDuration = duration == -1 ? -1 : Scaled(duration);
  d.Metadata = std::move(metaData);
  d.AutoComplete = autoCollect;
  d.TimeRemaining = static_cast<double>(d.ScaledDuration) * 1000.0;
  return AddTimer(typeID, std::move(d));
}

TimeData TimeKeeper::AddTimer(const std::string& typeID, TimeData data) {
  Queue& q = S().timers[typeID];
  data.Id = ++S().nextId;
  data.DateStartString = FormatUtc(data.DateStart);
  q.push_back(data);
  if (q.size() == 1) CheckTimers(typeID);
  OnAddedToQueue().Raise(typeID, &data);
  OnQeueUpdated().Raise();
  return data;
}

void TimeKeeper::CollectTimer(const std::string& typeID, bool) {
  Queue* q = FindQueue(typeID);
  if (!q || q->empty()) return;
  const TimeData& head = q->front();
  if (head.AutoComplete || head.TimeRemaining > 0) return;
  TimeData done = head;
  done.HasFinished = true;
  // Out of the queue before anyone hears of it: a listener that collects again finds the
  // next job, never this one a second time.
  StopCountDown(typeID);
  q->pop_front();
  OnTimerCollected().Raise(typeID, &done);
  OnRemovedFromQueue().Raise(typeID, &done);
  OnQeueUpdated().Raise();
  CheckTimers(typeID);
}

void TimeKeeper::RemoveEntry(const std::string& typeID, const TimeData& data) {
  Queue* q = FindQueue(typeID);
  if (!q) return;
  auto it = std::find_if(q->begin(), q->end(), [&](const TimeData& t) { return t.Id == data.Id; });
  if (it == q->end()) return;
  if (it == q->begin()) StopCountDown(typeID);
  TimeData removed = *it;
  q->erase(it);
  CheckTimers(typeID);
  OnRemovedFromQueue().Raise(typeID, &removed);
  OnQeueUpdated().Raise();
}

void TimeKeeper::FinishEntry(const std::string& typeID, int count, bool updateImmediately) {
  Queue* q = FindQueue(typeID);
  if (!q || q->empty() || count <= 0) return;
  StopCountDown(typeID);
  const UtcTime now = Now();
  const size_t n = std::min(static_cast<size_t>(count), q->size());
  for (size_t i = 0; i < n; ++i) {
    TimeData& t = (*q)[i];
    t.SetDateStart(now);
    t.Duration = 0;
    t.ScaledDuration = 0;
    t.TimeRemaining = 0;
  }
  if (updateImmediately) CheckTimers(typeID);
}

void TimeKeeper::ClearEntries(const std::string& typeID, bool includeBuffs) {
  StopAllCountDowns();
  for (auto& [group, q] : S().timers) {
    if (!typeID.empty() && group != typeID) continue;
    if (group == kBuffsGroup && !includeBuffs) continue;
    q.clear();
    OnRemovedFromQueue().Raise(group, nullptr);
  }
  OnQeueUpdated().Raise();
  CheckTimers("");
}

void TimeKeeper::ReduceTime(float seconds, const std::string& onlyGroup) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  const float g = StatValue(ST_GameSpeed, 1.0f);
  const float budget0 = static_cast<float>(Helper::RoundHalfEven(static_cast<double>(g) * seconds));
  const UtcTime now = Now();
  for (auto& [group, q] : S().timers) {
    if (!onlyGroup.empty() && group != onlyGroup) continue;
    if (q.empty()) continue;
    StopCountDown(group);
    float budget = budget0;
    for (size_t i = 0; i < q.size() && budget > 0; ++i) {
      TimeData& t = q[i];
      if (t.Duration == -1) continue;  // never runs down: nothing to skip
      float f;
      if (i == 0) {
        // The head's time left as of now (banked above, or from the wall clock).
        const double left = SecondsBetween(now, AddSeconds(t.DateStart, t.ScaledDuration)) - t.BonusTime;
        f = static_cast<float>(std::clamp(left, 0.0, static_cast<double>(budget)));
      } else {
        f = std::clamp(t.ScaledDuration, 0.0f, budget);
      }
      t.BonusTime += f;
      budget -= f;
    }
  }
  CheckTimers("");
}

// ---------------------------------------------------------------- reading

bool TimeKeeper::HasDataOfType(const std::string& typeID) const {
  const Queue* q = FindQueue(typeID);
  return q && !q->empty();
}

const TimeKeeper::Queue* TimeKeeper::GetDataByType(const std::string& typeID) const {
  const Queue* q = FindQueue(typeID);
  return q && !q->empty() ? q : nullptr;
}

const TimeData* TimeKeeper::GetNextTimeData(const std::string& typeID) const {
  const Queue* q = GetDataByType(typeID);
  return q ? &q->front() : nullptr;
}

double TimeKeeper::SecondsUntilEmpty(const std::string& typeID) const {
  const Queue* q = GetDataByType(typeID);
  if (!q) return 0;
  double total = 0;
  for (size_t i = 0; i < q->size(); ++i) {
    const TimeData& t = (*q)[i];
    if (t.Duration == -1) return -1;
    total += i == 0 ? std::max(0.0, t.TimeRemaining / 1000.0)
                    : std::max(0.0, static_cast<double>(t.ScaledDuration) - t.BonusTime);
  }
  return total;
}

// ---------------------------------------------------------------- the check

void TimeKeeper::CheckTimers(const std::string& key) {
  if (key.empty()) pendingAll = true;
  else pendingKeys.insert(key);
  if (checking) return;  // the running check picks it up
  checking = true;
  while (pendingAll || !pendingKeys.empty()) {
    const bool all = pendingAll;
    const std::set<std::string> keys = std::move(pendingKeys);
    pendingAll = false;
    pendingKeys.clear();
    std::vector<std::string> groups;
    for (auto& [group, q] : S().timers)
      if (all || keys.count(group)) groups.push_back(group);
    for (const std::string& group : groups) CheckGroup(group);
    OnQeueUpdated().Raise();
  }
  checking = false;
}

// A chain of jobs that all ended while the game was closed completes here in one go, each
// next job starting when the one before it finished. Done in a loop rather than by the
// re-check recursing into itself, so a long queue cannot run the stack out.
void TimeKeeper::CheckGroup(const std::string& group) {
  while (true) {
    Queue* q = FindQueue(group);
    if (!q) return;
    if (q->empty()) {
      StopCountDown(group);
      return;
    }
    TimeData& first = q->front();
    if (first.Duration == -1) return;
    Bank(group);
    const UtcTime now = Now();
    const UtcTime end = AddSeconds(first.DateStart, first.ScaledDuration);
    first.TimeRemaining = SecondsBetween(now, end) * 1000.0 - static_cast<double>(first.BonusTime) * 1000.0;
    const UtcTime finish = AddSeconds(end, -static_cast<double>(first.BonusTime));
    if (!(first.TimeRemaining <= 0 && first.AutoComplete)) {
      StopCountDown(group);
      StartCountDown(group);
      return;
    }
    if (q->size() > 1) (*q)[1].SetDateStart(std::min(finish, now));
    TimeData done = first;
    done.HasFinished = true;
    StopCountDown(group);
    q->pop_front();
    OnRemovedFromQueue().Raise(group, &done);
    OnQeueUpdated().Raise();
    OnTimerFinished().Raise(group, &done);
    OnTimerCollected().Raise(group, &done);
    OnQeueUpdated().Raise();
  }
}

void TimeKeeper::AdjustTimers() {
  StopAllCountDowns();  // banked at the old speed before the lengths change
  for (auto& [group, q] : S().timers)
    for (TimeData& t : q) t.ScaledDuration = t.Duration == -1 ? -1 : Scaled(t.Duration);
  CheckTimers("");
}

void TimeKeeper::AdjustTimersForSpeedBuff() {
  for (auto& [group, q] : S().timers) Bank(group);
}

// The head's start is moved so that "end - now - bonus" gives the time left the count-down
// has reached. The bonus is part of that sum, so it is never subtracted a second time.
void TimeKeeper::Bank(const std::string& group) {
  auto cd = countDowns.find(group);
  Queue* q = FindQueue(group);
  if (cd == countDowns.end() || !q || q->empty()) return;
  TimeData& head = q->front();
  if (head.Id != cd->second.jobId || head.Duration == -1) return;
  head.SetDateStart(
      AddSeconds(Now(), head.TimeRemaining / 1000.0 + static_cast<double>(head.BonusTime) - head.ScaledDuration));
}

// ---------------------------------------------------------------- count-downs

void TimeKeeper::StartCountDown(const std::string& group) {
  Queue* q = FindQueue(group);
  if (!q || q->empty() || !IsActiveAndEnabled()) return;
  const uint64_t id = q->front().Id;
  countDowns[group] = {StartRoutine(CountDown(group, id)), id};
}

void TimeKeeper::StopCountDown(const std::string& group) {
  auto it = countDowns.find(group);
  if (it == countDowns.end()) return;
  Bank(group);
  RoutineHandle h = it->second.handle;
  countDowns.erase(it);
  StopRoutine(h);
}

void TimeKeeper::StopAllCountDowns() {
  std::vector<std::string> groups;
  for (auto& [group, cd] : countDowns) groups.push_back(group);
  for (const std::string& g : groups) StopCountDown(g);
}

Routine TimeKeeper::CountDown(std::string group, uint64_t jobId) {
  // A routine runs its first step as it is started: the frame it starts in was already
  // counted by the wall clock, so it is not taken off a second time.
  const long startFrame = Time::frameCount;
  while (true) {
    Queue* q = FindQueue(group);
    TimeData* job = q && !q->empty() ? &q->front() : nullptr;
    if (!job || job->Id != jobId || job->TimeRemaining <= 0) break;
    if (Time::frameCount != startFrame) job->TimeRemaining -= Time::deltaTime * 1000.0;
    co_await NextFrame();
  }
  co_await NextFrame();
  countDowns.erase(group);
  Queue* q = FindQueue(group);
  if (!q || q->empty()) {
    OnQeueUpdated().Raise();
    co_return;
  }
  TimeData* job = FindJob(*q, jobId);
  if (!job || job->TimeRemaining > 0) {  // gone or re-timed meanwhile
    CheckTimers(group);
    co_return;
  }
  job->HasFinished = true;
  TimeData done = *job;
  if (done.AutoComplete) {
    if (q->size() > 1 && q->front().Id == jobId) (*q)[1].SetDateStart(Now());
    RemoveEntry(group, done);
    OnTimerCollected().Raise(group, &done);
  }
  OnTimerFinished().Raise(group, &done);
}

// ---------------------------------------------------------------- records

void TimeKeeper::Load(const std::string& typeID, bool) {
  auto& loaded = S().loaded;
  if (std::find(loaded.begin(), loaded.end(), typeID) == loaded.end()) loaded.push_back(typeID);
  // Read every time (a record not read this session is not saved); the queues outlive a scene
  // reload, so a group already in play keeps what it holds.
  std::vector<TimeData> jobs;
  const UtcTime now = Now();
  constexpr double kLongest = std::numeric_limits<float>::max();
  // Field by field (see core/record_reader.h). Every job was paid for when it was queued,
  // so a damaged one is kept in the queue with safe values rather than dropped.
  const RecordLoad found = SaveManager::LoadRecord(typeID, [&](RecordReader& r) {
    RecordFields root = r.Root({"ID", "Data"});
    std::string id;
    if (root.Read("ID", id, RecordFields::Presence::OPTIONAL) && id != typeID)
      root.Problem("ID", "names the group " + id + "; kept as " + typeID);
    root.ForEach("Data", [&](RecordFields& e) {
      e.OnlyKnown({"Duration", "ScaledDuration", "BonusTime", "TimeRemaining", "AutoComplete", "HasFinished",
                   "IsActive", "Metadata", "DateStartString", "DateEndString"});
      TimeData t;
      double duration = 0, scaled = -2, bonus = 0;
      // -1 never runs down; any other length below zero runs as an immediate job.
      if (e.Read("Duration", duration, std::numeric_limits<double>::lowest(), kLongest,
                 RecordFields::Bounds::REJECT) &&
          duration < 0 && duration != -1) {
        e.Problem("Duration", "is below zero; the job runs as an immediate one");
        duration = 0;
      }
      t.Duration = static_cast<float>(duration);
      if (!e.Read("ScaledDuration", scaled, -1.0, kLongest, RecordFields::Bounds::REJECT) ||
          (scaled < 0 && t.Duration != -1))
        scaled = Scaled(t.Duration);
      t.ScaledDuration = static_cast<float>(scaled);
      e.Read("BonusTime", bonus, 0.0, kLongest, RecordFields::Bounds::REJECT);
      t.BonusTime = static_cast<float>(bonus);
      if (!e.Read("TimeRemaining", t.TimeRemaining)) t.TimeRemaining = static_cast<double>(t.ScaledDuration) * 1000.0;
      e.Read("AutoComplete", t.AutoComplete);
      e.Read("HasFinished", t.HasFinished);
      e.Read("IsActive", t.IsActive, RecordFields::Presence::OPTIONAL);
      e.ForEach("Metadata", [&](RecordFields& m) {
        m.OnlyKnown({"Key", "Value"});
        TimeData::MetaData tag;
        if (m.Read("Key", tag.Key) && m.Read("Value", tag.Value)) t.Metadata.push_back(std::move(tag));
      }, RecordFields::Presence::OPTIONAL);
      e.Read("DateEndString", t.DateEndString, RecordFields::Presence::OPTIONAL);
      // Every job keeps its own stored start (a manual queue's later jobs too), so waiting
      // behind a restart is the same as waiting through it.
      std::optional<UtcTime> start;
      if (e.Read("DateStartString", t.DateStartString) && !(start = ParseUtc(t.DateStartString)))
        e.Problem("DateStartString", "\"" + t.DateStartString + "\" is not a date; the job starts again now");
      if (start) t.DateStart = *start;
      else t.SetDateStart(now);
      jobs.push_back(std::move(t));
    });
  });
  // A stored group stays a group even when nothing of it could be read, so the next save
  // replaces the damaged record (its text is kept aside).
  if (Queue* existing = FindQueue(typeID); found != RecordLoad::NONE && (!existing || existing->empty())) {
    Queue& q = S().timers[typeID];
    for (TimeData& t : jobs) {
      t.Id = ++S().nextId;
      q.push_back(std::move(t));
    }
  }
  CheckTimers("");
}

void TimeKeeper::Save(const std::string& typeID) {
  const Queue* q = FindQueue(typeID);
  TimeDataList list{typeID, q ? std::vector<TimeData>(q->begin(), q->end()) : std::vector<TimeData>{}};
  SaveManager::Save(typeID, list);
}

void TimeKeeper::Save() {
  AdjustTimersForSpeedBuff();  // a save taken mid-run restores the run as far as it got
  for (auto& [group, q] : S().timers) Save(group);
}

}  // namespace ev

namespace ev {
namespace {
EV_PROCESS_RESET("timers", [] { TimeKeeper::ResetProcessState(); });
}  // namespace
}  // namespace ev
