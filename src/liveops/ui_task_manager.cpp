/*
 * Builds the task bar's state from the task manager's current task and announces it. UpdateTask is
 * the one place that writes the state; it replaces it whole and then raises redrawn, so listeners
 * read finished values. Visibility is kept apart from the state and raises the same event.
 */
#include "liveops/ui_task_manager.h"

#include <algorithm>

#include "core/helper.h"
#include "economy/resource_type.h"
#include "engine/prefab.h"
#include "liveops/task_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UITaskManager, "UITaskManager");

using Stats = StatisticManager::StatisticTypes;

void UITaskManager::Awake() { SetIns(this); }
void UITaskManager::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UITaskManager::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  StatisticIcons = JsonGet<std::map<std::string, std::string>>(f, "StatisticIcons", {});
  DefaultIcon = JsonGet<std::string>(f, "DefaultIcon", "");
}

// Icons are keyed by the statistic's name, not its number; a type without an entry gets
// DefaultIcon.
std::string UITaskManager::StatisticIcon(int type) const {
  auto it = StatisticIcons.find(StatisticManager::TypeName(static_cast<Stats>(type)));
  return it == StatisticIcons.end() ? DefaultIcon : it->second;
}

void UITaskManager::UpdateTask() {
  BarState b;
  TaskManager* tm = TaskManager::Ins();
  TaskData* task = tm ? tm->GetCurrentTask() : nullptr;
  if (task) {
    const TaskManager::TaskMetaData m = tm->GetMetaData(task);
    b.hasTask = true;
    b.text = task->Description.empty() ? tm->GetTaskTitle(task) : task->Description;
    b.sliderMin = 0;
    // Unless TotalValue is set, progress counts from StartValue: 55 from a start of 40 is 15,
    // shown as 15/20 with a goal of 20 and no offset.
    b.sliderMax = task->ValueOffset + m.ScaledGoalValue;
    // A slider holds its value inside its range, and the text shows the slider's value.
    b.sliderValue = std::clamp(task->TotalValue ? m.CurrentValue : m.CurrentValue - m.StartValue, b.sliderMin,
                               std::max(b.sliderMin, b.sliderMax));
    if (task->Type == Stats::REACHED_ZONE) {
      // Zone tasks show the record instead of a ratio, and at least 1 when nothing is recorded
      // yet.
      const double highest = std::max(1.0, StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max"));
      b.progressText = "Highest: " + Helper::AmountString(Helper::RoundHalfAwayFromZero(highest));
    } else {
      b.progressText = Helper::NumberString(b.sliderValue, true, true) + "/" + Helper::NumberString(b.sliderMax, true, true);
    }
    b.icon = task->TaskIcon.empty() ? StatisticIcon(static_cast<int>(task->Type)) : task->TaskIcon;
    b.complete = m.IsComplete();
    b.buttonInteractable = b.complete;
    b.buttonLabel = b.complete ? "Complete Task" : "In Progress";
    if (!task->Rewards.empty()) {
      // The bar has room for one reward, so just the first is shown.
      const ResourceData& r = task->Rewards.front();
      b.rewardText = Helper::AmountString(r.Amount, 2);
      b.rewardIcon = r.Type ? r.Type->Icon : "";
    }
  }
  // Without a task b still holds its defaults, which empties the bar.
  state = b;
  redrawn.Raise();
}

void UITaskManager::CompleteTask() {
  // The bar keeps its present state until UpdateTask runs again.
  if (TaskManager* tm = TaskManager::Ins()) tm->AcceptCompletedTask();
}

void UITaskManager::SetTaskBarVisibility(bool v) {
  visible = v;
  redrawn.Raise();
}

}  // namespace ev
