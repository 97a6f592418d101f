/*
 * Creates the live operations managers in the game scene and then connects them: reminder sources
 * to the notifications, the tutorial's state to the fight loop and the bombs, and the script
 * commands and report sections to the runner. The helper functions look their singletons up on
 * each call, so they can be handed over once and give a neutral answer while an instance is
 * missing.
 */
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
#include "production/processor.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"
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
  // Only a running event with time left gets a reminder; a waiting or completed one gives nothing.
  if (!meta || meta->GetStatus() != EventManager::EventStatusTypes::ACTIVE || em->TimeRemaining() <= 0)
    return std::nullopt;
  return em->TimeRemaining();
}

// When the last queued station run ends (a queue that never runs down does not count).
std::optional<double> RunsFinishIn() {
  const TimeKeeper* keeper = TimeKeeper::Ins();
  if (!keeper) return std::nullopt;
  double latest = 0;
  for (const auto& [group, queue] : TimeKeeper::Timers()) {
    // A group without a processor is not a station, so its timers are passed over.
    if (queue.empty() || !Processor::Find(group)) continue;
    const double seconds = keeper->SecondsUntilEmpty(group);
    // The longest queue decides: 30 and 90 seconds give 90. Since latest starts at 0, a result of
    // zero or less never replaces it.
    if (seconds > latest) latest = seconds;
  }
  return latest > 0 ? std::optional<double>(latest) : std::nullopt;
}

// When earnings while away stop growing because the cap is reached.
std::optional<double> OfflineFullIn() {
  const UIOfflineGains* gains = UIOfflineGains::Ins();
  // A missing instance counts as 0 seconds, which gives no reminder, just like a cap that is
  // already full.
  const double seconds = gains ? gains->SecondsUntilCapFull() : 0;
  return seconds > 0 ? std::optional<double>(seconds) : std::nullopt;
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
  // Used below without a null check, so the created node must carry this component.
  auto* notes = push->GetComponent<PushNotifications>();
  // Each id must be a key of the prefab's Messages; ScheduleReminders warns about a source without
  // a text and skips it.
  notes->AddReminderSource("event_end", EventEndsIn);
  notes->AddReminderSource("runs_finished", RunsFinishIn);
  notes->AddReminderSource("offline_full", OfflineFullIn);
  CreateManager<UIInAppReviewPrompt>(scene, db, "P_UIInAppReviewPrompt", "UIInAppReviewPrompt");
  CreateManager<InAppReviewManager>(scene, db, "P_InAppReviewManager", "InAppReviewManager");
  CreateManager<InAppReviewTaskTrigger>(scene, db, "P_InAppReviewTaskTrigger", "InAppReviewTaskTrigger");

  // The fight loop and the bombs ask whether the tutorial holds the screen.
  RunLinks::SetTutorialProvider(TutorialActive);
  // The function itself is assigned, not its result, so the answer follows the tutorial as it
  // starts and ends.
  UIBombButton::IsTutorialActive = TutorialActive;

  InstallLiveOpsRunnerHooks(b.Runner());
}

}  // namespace ev
