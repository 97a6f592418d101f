#include "liveops/liveops_module.h"

#include "combat/bombs/ui_bomb_button.h"
#include "combat/entity.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/manager_factory.h"
#include "engine/scene.h"
#include "liveops/event_manager.h"
#include "liveops/in_app_review_manager.h"
#include "liveops/in_app_review_task_trigger.h"
#include "liveops/liveops_report.h"
#include "liveops/push_notifications.h"
#include "liveops/task_manager.h"
#include "liveops/tutorial.h"
#include "liveops/ui_event_panel.h"
#include "liveops/ui_in_app_review_prompt.h"
#include "liveops/ui_task_manager.h"
#include "run/run_links.h"

namespace ev {

namespace {
bool TutorialActive() {
  const Tutorial* t = Tutorial::Ins();
  return t && t->IsActive();
}

// The run's end, for the reminder sent while the game is in the background.
std::optional<double> EventEndsIn() {
  const EventManager* em = EventManager::Ins();
  const auto* meta = em ? em->GetActiveEventMeta() : nullptr;
  if (!meta || meta->GetStatus() != EventManager::EventStatusTypes::ACTIVE || em->TimeRemaining() <= 0)
    return std::nullopt;
  return em->TimeRemaining();
}
}  // namespace

void InstallLiveOps(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  AssetDatabase& db = b.Assets();
  CreateManager<UITaskManager>(scene, db, "P_UITaskManager", "UITaskManager");
  CreateManager<Tutorial>(scene, db, "P_Tutorial", "Tutorial");
  CreateManager<TaskManager>(scene, db, "P_TaskManager", "TaskManager");
  CreateManager<EventManager>(scene, db, "P_EventManager", "EventManager");
  CreateManager<UIEventPanel>(scene, db, "P_UIEventPanel", "UIEventPanel");
  Node* push = CreateManager<PushNotifications>(scene, db, "P_PushNotifications", "PushNotifications");
  push->GetComponent<PushNotifications>()->AddReminderSource("event_end", EventEndsIn);
  CreateManager<UIInAppReviewPrompt>(scene, db, "P_UIInAppReviewPrompt", "UIInAppReviewPrompt");
  CreateManager<InAppReviewManager>(scene, db, "P_InAppReviewManager", "InAppReviewManager");
  CreateManager<InAppReviewTaskTrigger>(scene, db, "P_InAppReviewTaskTrigger", "InAppReviewTaskTrigger");

  // The fight loop and the bombs ask whether the tutorial holds the screen.
  RunLinks::SetTutorialProvider(TutorialActive);
  UIBombButton::IsTutorialActive = TutorialActive;

  InstallLiveOpsRunnerHooks(b.Runner());
}

}  // namespace ev
