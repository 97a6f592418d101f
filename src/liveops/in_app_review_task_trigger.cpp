/*
 * Listens for accepted task rewards while enabled and, at the first one whose ID equals the
 * configured task's, has the review manager ask its question. The triggered flag outlives
 * disabling, so enabling the component again does not subscribe a second time.
 */
#include "liveops/in_app_review_task_trigger.h"

#include "engine/node.h"
#include "engine/prefab.h"
#include "liveops/in_app_review_manager.h"
#include "liveops/task_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(InAppReviewTaskTrigger, "InAppReviewTaskTrigger");

void InAppReviewTaskTrigger::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  TaskToTriggerPrompt = db.Ref<TaskData>(f, "TaskToTriggerPrompt", "InAppReviewTaskTrigger");
}

void InAppReviewTaskTrigger::OnEnable() {
  if (triggered) return;
  sub = Subscription(TaskManager::OnTaskRewardAccepted(), [this](TaskData* task) {
    if (!task || !TaskToTriggerPrompt || task->ID != TaskToTriggerPrompt->ID) return;
    // Set before the manager is looked up, so a missing manager also uses up the trigger.
    triggered = true;
    if (InAppReviewManager* m = InAppReviewManager::Ins()) m->ShowReviewPrompt();
    sub.Reset();
  });
}

void InAppReviewTaskTrigger::OnDisable() { sub.Reset(); }

}  // namespace ev
