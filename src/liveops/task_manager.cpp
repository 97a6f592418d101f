/*
 * Leads the player through the critical tasks in their authored order and measures each by a
 * statistic. A critical entry of type RANDOM is a placeholder that hands over to one task from the
 * random list, after which the critical list goes on. A changed statistic leads to
 * CheckCurrentTasks, which updates the record and marks it complete; AcceptCompletedTask then
 * pays, advances and announces it. Progress lives in metaDataList, keyed by task ID, which Load
 * and Save carry between sessions.
 */
#include "liveops/task_manager.h"

#include <algorithm>
#include <map>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "economy/stat_type.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "liveops/tutorial_step.h"
#include "liveops/ui_task_manager.h"
#include "research/skill_type.h"

namespace ev {

EV_REGISTER_COMPONENT(TaskManager, "TaskManager");

using Stats = StatisticManager::StatisticTypes;
using States = TaskData::TaskStates;

// The event lives in a function-local static, so listeners can subscribe before a manager exists
// and stay subscribed when it is replaced.
Event<TaskData*>& TaskManager::OnTaskCompleted() {
  static Event<TaskData*> e;
  return e;
}
Event<TaskData*>& TaskManager::OnTaskRewardAccepted() {
  static Event<TaskData*> e;
  return e;
}

namespace {
// Lists keep their authored order; a task with an unreadable type is left out (it warned).
std::vector<TaskData*> TaskList(const nlohmann::json& f, const char* field, AssetDatabase& db) {
  std::vector<TaskData*> out;
  for (TaskData* t : db.RefList<TaskData>(f, field, "TaskManager"))
    if (t->KnownType) out.push_back(t);
  return out;
}

// An empty list clamps to -1, which selects nothing.
int32_t Clamp(int32_t index, size_t count) {
  // Handled first because std::clamp needs an upper bound that is not below the lower one. With 5
  // tasks, 9 becomes 4 and -1 becomes 0.
  if (count == 0) return -1;
  return std::clamp<int32_t>(index, 0, static_cast<int32_t>(count) - 1);
}

std::string Plain(double v) { return Helper::AmountString(v, 2); }
}  // namespace

void TaskManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  TasksCritical = TaskList(f, "TasksCritical", db);
  TasksRandom = TaskList(f, "TasksRandom", db);
}

void TaskManager::Awake() {
  SetIns(this);
  RegisterSaveable();
}

void TaskManager::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  if (Ins() == this) SetIns(nullptr);
}

void TaskManager::OnEnable() {
  statisticSub = Subscription(StatisticManager::OnStatisticChanged(), [this](Stats type) {
    TaskData* t = GetCurrentTask();
    // Statistics the current task does not measure are ignored, which spares a check and a redraw.
    if (t && t->Type == type) CheckCurrentTasks();
  });
}
void TaskManager::OnDisable() { statisticSub.Reset(); }

void TaskManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

void TaskManager::Start() {
  CheckForDuplicates();
  Load();
}

namespace {
// The stored task state, field by field (see core/record_reader.h).
std::optional<TaskManager::TaskSaveWrapper> LoadTaskRecord() {
  TaskManager::TaskSaveWrapper w;
  const RecordLoad found = SaveManager::LoadRecord(TaskManager::kSaveKey, [&w](RecordReader& r) {
    RecordFields root = r.Root({"Wrapper", "CriticalIndex", "RandomIndex", "IsCritical"});
    root.ForEach("Wrapper", [&w](RecordFields& entry) {
      entry.OnlyKnown({"ID", "State", "CurrentValue", "StartValue", "ScaledGoalValue"});
      TaskManager::TaskMetaData m;
      if (!entry.Read("ID", m.ID)) return;  // no task to hold it
      RecordFields e = entry.Named(m.ID);
      // The range 0 to 2 covers the values of TaskStates.
      e.Read("State", m.State, 0, 2, RecordFields::Bounds::REJECT);
      e.Read("CurrentValue", m.CurrentValue);
      e.Read("StartValue", m.StartValue);
      e.Read("ScaledGoalValue", m.ScaledGoalValue);
      w.Wrapper.push_back(std::move(m));
    });
    root.Read("CriticalIndex", w.CriticalIndex);
    root.Read("RandomIndex", w.RandomIndex);
    root.Read("IsCritical", w.IsCritical);
  });
  if (found != RecordLoad::READ) return std::nullopt;
  return w;
}
}  // namespace

void TaskManager::Load() {
  const auto record = LoadTaskRecord();
  if (record) {
    metaDataList = record->Wrapper;
    currentCriticalIndex = record->CriticalIndex;
    isCritical = record->IsCritical;
    currentRandomIndex = record->RandomIndex;
  }
  // The lists may have become shorter since the save was written, so both indices are pulled back
  // into range before they are used.
  currentCriticalIndex = Clamp(currentCriticalIndex, TasksCritical.size());
  currentRandomIndex = Clamp(currentRandomIndex, TasksRandom.size());
  const double highestZone = StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max");
  const bool restoredTooHigh = currentRandomIndex >= 0 &&
                               TasksRandom[static_cast<size_t>(currentRandomIndex)]->MinZoneRequirement > highestZone;
  // A new game needs a first random task, and a restored one is replaced when its zone is out of
  // reach: a requirement of 10 with 8 as the highest zone rolls again.
  if (!record || restoredTooHigh) RollRandomTask();
  CheckCurrentTasks();
  RedrawBar();
}

// Not a plain getter: it clamps both indices and can switch isCritical off. Returns null when the
// list in use is empty.
TaskData* TaskManager::GetCurrentTask() {
  currentCriticalIndex = Clamp(currentCriticalIndex, TasksCritical.size());
  currentRandomIndex = Clamp(currentRandomIndex, TasksRandom.size());
  // Reaching a placeholder in the critical list switches to the random list, and the last return
  // below then picks the task.
  if (currentCriticalIndex >= 0 && TasksCritical[static_cast<size_t>(currentCriticalIndex)]->Type == Stats::RANDOM)
    isCritical = false;
  if (isCritical) return currentCriticalIndex >= 0 ? TasksCritical[static_cast<size_t>(currentCriticalIndex)] : nullptr;
  return currentRandomIndex >= 0 ? TasksRandom[static_cast<size_t>(currentRandomIndex)] : nullptr;
}

// Gives the key under which the statistic is counted for this task. It must match the key used
// where the statistic is raised, or the progress stays unseen.
std::string TaskManager::GetTaskID(const TaskData& task) {
  switch (task.Type) {
    case Stats::REFINED:
    case Stats::EARNED:
      return task.Resource ? task.Resource->name : "";
    case Stats::RESEARCHED:
      return task.UpgradeID;
    // Mined blocks are keyed by the resource's Name, while refining and earning use the asset's
    // name. Without a resource all blocks count.
    case Stats::MINED:
      return task.Resource ? task.Resource->Name : "all";
    case Stats::PRESTIGED:
      return task.Skill ? task.Skill->name : "";
    case Stats::STAT_GAIN:
      return task.Stat ? task.Stat->name : "";
    case Stats::REACHED_WAVE:
      return "highest";
    case Stats::REACHED_ZONE:
      return "max";
    case Stats::UNLOCKED_CHARACTER:
      return task.CharacterID;
    case Stats::RANDOM:
      return "";
    default:
      // Types without a case of their own count under "all", up to OPENED_CHEST; values beyond it
      // have no key.
      return static_cast<int>(task.Type) > static_cast<int>(Stats::OPENED_CHEST) ? "" : "all";
  }
}

double TaskManager::StatisticValue(const TaskData& task) { return StatisticManager::GetStatistic(task.Type, GetTaskID(task)); }

// Unlike GetMetaData, this never creates a record and gives null when there is none.
const TaskManager::TaskMetaData* TaskManager::FindMetaData(const TaskData* task) const {
  if (!task) return nullptr;
  for (const TaskMetaData& m : metaDataList)
    if (m.ID == task->ID) return &m;
  return nullptr;
}

// Finds the task's record or creates it with the start value and goal of this moment. The
// reference points into metaDataList, so it must be fetched again after records were added or
// removed.
TaskManager::TaskMetaData& TaskManager::GetMetaData(TaskData* task) {
  for (TaskMetaData& m : metaDataList)
    if (m.ID == task->ID) return m;
  TaskMetaData m;
  m.State = static_cast<int32_t>(States::IN_PROGRESS);
  m.ID = task->ID;
  m.ScaledGoalValue = task->GoalValue;
  m.StartValue = task->ValueOffset;
  const double value = StatisticValue(*task);
  // Without TotalValue only the gain from now on counts, and the offset is a head start: at a
  // statistic of 40, offset 3 and goal 10, the start is 40, the current value 43, and the task is
  // done at 47. With TotalValue the offset is on both sides and cancels out.
  if (!task->TotalValue) m.StartValue = value;
  m.CurrentValue = value + task->ValueOffset;
  // Random tasks grow with the number of repeatable tasks done. With n = 23, scaling 12, goal 10
  // and r = 1 the goal is 24 / 12 * 10 = 20; with n = 5 it would be 5, so the authored 10 is kept.
  if (!isCritical) {
    const double n = StatisticManager::GetStatistic(Stats::REPEATABLE_TASKS_COMPLETED);
    const float r = Random::Range(0.75f, 1.25f);
    const float grownF = static_cast<float>(n + 1) / static_cast<float>(task->ScalingValue) *
                         static_cast<float>(task->GoalValue) * r;
    const double grown = Helper::RoundHalfEven(grownF);
    m.ScaledGoalValue = grown < task->GoalValue ? task->GoalValue : grown;
  }
  const bool complete = m.CurrentValue >= m.StartValue + m.ScaledGoalValue;
  if (complete) m.State = static_cast<int32_t>(States::COMPLETE);
  // Stored before the redraw, so a lookup made during it finds this record instead of building
  // another one.
  metaDataList.push_back(m);
  if (complete) RedrawBar();
  // Looked up again because the redraw runs other code, which may have changed the list.
  for (TaskMetaData& stored : metaDataList)
    if (stored.ID == task->ID) return stored;
  return metaDataList.back();
}

void TaskManager::CheckCurrentTasks() {
  TaskData* task = GetCurrentTask();
  if (!task) return;
  if (task->Type == Stats::RANDOM) isCritical = false;
  TaskMetaData& m = GetMetaData(task);
  m.CurrentValue = StatisticValue(*task) + task->ValueOffset;
  // When the statistic falls, the start follows it down, so progress never shows below zero. A
  // start of 40 with a value of 30 becomes 30, and a goal of 10 is then met at 40.
  if (!task->TotalValue && m.CurrentValue < m.StartValue) m.StartValue = m.CurrentValue;
  if (m.CurrentValue >= m.StartValue + m.ScaledGoalValue) {
    m.State = static_cast<int32_t>(States::COMPLETE);
    // Raised on every check that finds the goal met, so listeners can hear of the same task more
    // than once before its reward is accepted.
    OnTaskCompleted().Raise(task);
  } else {
    AskTutorial(task);
  }
  RedrawBar();
}

// Completes the task whatever its values are. A later check leaves the state alone while the goal
// is unmet, so the task stays complete.
bool TaskManager::CompleteCurrentTask() {
  TaskData* task = GetCurrentTask();
  if (!task) return false;
  TaskMetaData& m = GetMetaData(task);
  if (m.IsComplete()) return false;
  m.State = static_cast<int32_t>(States::COMPLETE);
  OnTaskCompleted().Raise(task);
  RedrawBar();
  return true;
}

void TaskManager::RollRandomTask() {
  const double highestZone = StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max");
  std::vector<size_t> candidates;
  for (size_t i = 0; i < TasksRandom.size(); ++i)
    if (TasksRandom[i]->MinZoneRequirement <= highestZone) candidates.push_back(i);
  // The current task is dropped from the choice so that it does not come twice in a row, but only
  // if another one remains: from 0, 2 and 5 with 2 current, 0 and 5 are left.
  if (candidates.size() > 1)
    std::erase_if(candidates, [this](size_t i) { return static_cast<int32_t>(i) == currentRandomIndex; });
  if (candidates.empty()) {
    // Index 0 keeps a task selected even though its zone is not reached; with an empty list the
    // next clamp turns it into -1.
    currentRandomIndex = 0;
    Log::Info("couldnt find a task for current zone level");
    return;
  }
  if (currentRandomIndex >= 0 && currentRandomIndex < static_cast<int32_t>(TasksRandom.size())) {
    const std::string& oldId = TasksRandom[static_cast<size_t>(currentRandomIndex)]->ID;
    // The old task's record goes, so it gets a new start value and a newly scaled goal when it is
    // rolled again.
    std::erase_if(metaDataList, [&](const TaskMetaData& m) { return m.ID == oldId; });
  }
  currentRandomIndex = static_cast<int32_t>(candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))]);
}

// Pays the current task and moves on; false means there was no task or it was not complete, and
// nothing was paid.
bool TaskManager::AcceptCompletedTask() {
  TaskData* task = GetCurrentTask();
  if (!task) return false;
  if (!GetMetaData(task).IsComplete()) return false;
  if (ResourceManager* rm = ResourceManager::Ins())
    for (const ResourceData& r : task->Rewards) rm->AddResource(r, true, true);
  // Advances after a random task too, which steps past its placeholder. After the last entry the
  // list starts over: of 4 tasks, index 3 goes to 4 and then to 0.
  ++currentCriticalIndex;
  if (currentCriticalIndex >= static_cast<int32_t>(TasksCritical.size())) currentCriticalIndex = 0;
  // isCritical still describes the task just paid, so this has to come before it is set to true
  // below.
  if (!isCritical) {
    StatisticManager::AddStatistic(Stats::REPEATABLE_TASKS_COMPLETED, task->ID, 1);
    StatisticManager::AddStatistic(Stats::REPEATABLE_TASKS_COMPLETED, "all", 1);
    RollRandomTask();
  }
  // The critical list is tried first again; GetCurrentTask switches back if the next entry is a
  // placeholder.
  isCritical = true;
  const std::string acceptedId = task->ID;
  // Removed so that the task starts afresh if the list comes round to it again.
  std::erase_if(metaDataList, [&](const TaskMetaData& m) { return m.ID == acceptedId; });
  // Raised after the indices have moved on, so a listener that asks for the current task gets the
  // next one.
  OnTaskRewardAccepted().Raise(task);
  if (TaskData* next = GetCurrentTask()) {
    // Creates the record now, so that progress counts from this moment and not from the next
    // statistic change.
    GetMetaData(next);
    AskTutorial(next);
  }
  RedrawBar();
  return true;
}

bool TaskManager::FinishedCriticalTask(const std::string& taskID) const {
  // Judged by position alone: with the current index at 3, tasks 0 to 2 are finished. An unknown
  // ID gives false.
  for (size_t i = 0; i < TasksCritical.size(); ++i)
    if (TasksCritical[i]->ID == taskID) return static_cast<int32_t>(i) < currentCriticalIndex;
  return false;
}

void TaskManager::CheckForDuplicates() const {
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (const auto* list : {&TasksCritical, &TasksRandom})
    for (const TaskData* t : *list) {
      // Placeholders carry no progress of their own, so several of them may share an ID.
      if (t->Type == Stats::RANDOM) continue;
      // Remembers each ID when first seen, so warnings follow the authored order and name a
      // duplicate once.
      if (counts[t->ID]++ == 0) order.push_back(t->ID);
    }
  for (const std::string& id : order)
    if (counts[id] > 1) Log::Warning("Duplicate skill id: " + id);
}

std::string TaskManager::GetTaskTitle(TaskData* task) {
  if (!task) return "";
  const std::string g = Plain(GetMetaData(task).ScaledGoalValue);
  // Kept as a number beside the formatted text because the plural endings compare it: 1 takes
  // none, 3 takes "s" or "es".
  const double G = GetMetaData(task).ScaledGoalValue;
  auto assetName = [](const Asset* a) { return a ? a->name : std::string(); };
  switch (task->Type) {
    case Stats::REFINED: return "Craft " + g + " " + (task->Resource ? task->Resource->Name : "");
    // The title names the skill, while progress is counted under UpgradeID, so a research task
    // needs both fields authored.
    case Stats::RESEARCHED: return "Research " + assetName(task->Skill) + " Level " + g;
    case Stats::KILLED: return "Kill " + g + " enemies";
    case Stats::DAMAGED: return "Damage " + g + " enemies";
    case Stats::MINED: return "Mine " + g + " blocks";
    case Stats::EARNED: return "Earn " + g + " " + assetName(task->Resource);
    case Stats::PRESTIGED: return "Prestige " + assetName(task->Skill);
    case Stats::STAT_GAIN: return "Increase " + assetName(task->Stat) + " " + (task->TotalValue ? "to" : "by") + " " + g;
    case Stats::REACHED_WAVE: return "Reach Wave " + g;
    case Stats::TAPS: return "Tap " + g + " times";
    case Stats::REACHED_ZONE: return "Reach Zone " + g;
    case Stats::REPEATABLE_TASKS_COMPLETED: return "Complete " + g + " Repeatable Task" + (G > 1 ? "s" : "");
    case Stats::BOMBS_USED: return "Bombs used " + g;
    case Stats::UNLOCKED_CHARACTER: return "Unlock " + g + " hero" + (G > 1 ? "es" : "");
    case Stats::TIERED_UP_CHARACTER: return "Tier up " + g + " hero" + (G > 1 ? "es" : "");
    case Stats::OPENED_CHEST: return "Open " + g + " chest" + (G > 1 ? "s" : "");
    case Stats::RANDOM: return "";
  }
  return "";
}

// The bar is optional; tasks advance without one.
void TaskManager::RedrawBar() {
  if (UITaskManager* bar = UITaskManager::Ins()) bar->UpdateTask();
}

void TaskManager::AskTutorial(TaskData* task) {
  if (task && task->TutorialStepPtr) task->TutorialStepPtr->StartTutorialStep();
}

void TaskManager::Save() {
  TaskSaveWrapper w;
  w.Wrapper = metaDataList;
  w.CriticalIndex = currentCriticalIndex;
  w.RandomIndex = currentRandomIndex;
  w.IsCritical = isCritical;
  SaveManager::Save(kSaveKey, w);
}

void to_json(nlohmann::json& j, const TaskManager::TaskMetaData& m) {
  // These keys must match the ones LoadTaskRecord reads, or the stored progress is lost on
  // loading.
  j = {{"ID", m.ID}, {"State", m.State}, {"CurrentValue", m.CurrentValue}, {"StartValue", m.StartValue},
       {"ScaledGoalValue", m.ScaledGoalValue}};
}
void from_json(const nlohmann::json& j, TaskManager::TaskMetaData& m) {
  m.ID = JsonGet<std::string>(j, "ID", "");
  m.State = JsonGet<int32_t>(j, "State", static_cast<int32_t>(States::IN_PROGRESS));
  m.CurrentValue = JsonGet<double>(j, "CurrentValue", 0);
  m.StartValue = JsonGet<double>(j, "StartValue", 0);
  m.ScaledGoalValue = JsonGet<double>(j, "ScaledGoalValue", 0);
}
void to_json(nlohmann::json& j, const TaskManager::TaskSaveWrapper& w) {
  j = {{"Wrapper", w.Wrapper}, {"CriticalIndex", w.CriticalIndex}, {"RandomIndex", w.RandomIndex},
       {"IsCritical", w.IsCritical}};
}
void from_json(const nlohmann::json& j, TaskManager::TaskSaveWrapper& w) {
  w.Wrapper.clear();
  // Entries that are not objects are skipped, and a missing list leaves no records.
  if (auto it = j.find("Wrapper"); it != j.end() && it->is_array())
    for (const auto& e : *it)
      if (e.is_object()) w.Wrapper.push_back(e.get<TaskManager::TaskMetaData>());
  w.CriticalIndex = JsonGet<int32_t>(j, "CriticalIndex", 0);
  w.RandomIndex = JsonGet<int32_t>(j, "RandomIndex", 0);
  // Without a stored value play starts in the critical list.
  w.IsCritical = JsonGet<bool>(j, "IsCritical", true);
}

}  // namespace ev
