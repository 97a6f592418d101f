// Tasks: one goal at a time, measured on the statistics counters. A scripted list of
// critical tasks drives the early game; its RANDOM slots are filled from a pool of
// repeatable tasks whose goals grow with the number already done. Saved as "tasks".
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "liveops/task_data.h"

namespace ev {

class TaskManager : public Singleton<TaskManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "tasks";
  static constexpr const char* kSaveableId = "taskManager";

  struct TaskMetaData {
    std::string ID;
    int32_t State = static_cast<int32_t>(TaskData::TaskStates::IN_PROGRESS);
    double CurrentValue = 0;
    double StartValue = 0;
    double ScaledGoalValue = 0;
    bool IsComplete() const { return State == static_cast<int32_t>(TaskData::TaskStates::COMPLETE); }
  };
  struct TaskSaveWrapper {
    std::vector<TaskMetaData> Wrapper;
    int32_t CriticalIndex = 0;
    int32_t RandomIndex = 0;
    bool IsCritical = true;
  };

  std::vector<TaskData*> TasksCritical;
  std::vector<TaskData*> TasksRandom;

  static Event<TaskData*>& OnTaskCompleted();
  static Event<TaskData*>& OnTaskRewardAccepted();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& db) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  TaskData* GetCurrentTask();
  TaskMetaData& GetMetaData(TaskData* task);
  static std::string GetTaskID(const TaskData& task);
  std::string GetTaskTitle(TaskData* task);
  void CheckCurrentTasks();
  // Tester tools: the current task counts as reached, its reward waits for the task button.
  // False without a task or when it is complete already.
  bool CompleteCurrentTask();
  // The task button: pays a complete task and moves on; anything else does nothing.
  // Returns whether a reward was paid.
  bool AcceptCompletedTask();
  void RollRandomTask();
  bool FinishedCriticalTask(const std::string& taskID) const;
  void ResetAll() { metaDataList.clear(); }
  void CheckForDuplicates() const;

  void Save() override;
  void RegisterSaveable() override;

  int32_t CurrentCriticalIndex() const { return currentCriticalIndex; }
  int32_t CurrentRandomIndex() const { return currentRandomIndex; }
  bool IsCritical() const { return isCritical; }
  const std::vector<TaskMetaData>& MetaDataList() const { return metaDataList; }
  // The current task's record when it has one (never creates it).
  const TaskMetaData* FindMetaData(const TaskData* task) const;

 private:
  // The statistic's value for the task, without the offset.
  static double StatisticValue(const TaskData& task);
  void RedrawBar();
  void AskTutorial(TaskData* task);
  void Load();

  int32_t currentCriticalIndex = 0;
  int32_t currentRandomIndex = 0;
  bool isCritical = true;
  std::vector<TaskMetaData> metaDataList;
  Subscription statisticSub;
};

void to_json(nlohmann::json& j, const TaskManager::TaskMetaData& m);
void from_json(const nlohmann::json& j, TaskManager::TaskMetaData& m);
void to_json(nlohmann::json& j, const TaskManager::TaskSaveWrapper& w);
void from_json(const nlohmann::json& j, TaskManager::TaskSaveWrapper& w);

}  // namespace ev
