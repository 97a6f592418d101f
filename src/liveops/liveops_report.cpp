/*
 * Adds script commands that press the live operations' buttons, and report sections that turn
 * their state into JSON. Singletons are looked up when a command or section runs, so registering
 * needs none of them to exist yet. The task, event and tutorial sections shrink to "present":
 * false when their manager is missing, while the notifications section reads the service and the
 * preferences and so works without one.
 */
#include "liveops/liveops_report.h"

#include <nlohmann/json.hpp>

#include "economy/resource_manager.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/services/notification_service.h"
#include "liveops/event_manager.h"
#include "liveops/in_app_review_manager.h"
#include "liveops/push_notifications.h"
#include "liveops/task_manager.h"
#include "liveops/tutorial.h"
#include "liveops/ui_event_panel.h"
#include "liveops/ui_in_app_review_prompt.h"
#include "liveops/ui_task_manager.h"

namespace ev {

using json = nlohmann::json;

namespace {
const char* StatusName(EventManager::EventStatusTypes s) {
  switch (s) {
    case EventManager::EventStatusTypes::WAITING: return "WAITING";
    case EventManager::EventStatusTypes::ACTIVE: return "ACTIVE";
    case EventManager::EventStatusTypes::COMPLETED: return "COMPLETED";
  }
  // Reached only by a value outside the three named statuses, so the report still gets a text.
  return "?";
}

json TasksReport() {
  TaskManager* tm = TaskManager::Ins();
  if (!tm) return json{{"present", false}};
  // The "all" counter is the one AcceptCompletedTask raises together with the counter of the
  // single task.
  json out{{"critical_index", tm->CurrentCriticalIndex()},
           {"random_index", tm->CurrentRandomIndex()},
           {"is_critical", tm->IsCritical()},
           {"repeatable_completed", StatisticManager::GetStatistic(StatisticManager::StatisticTypes::REPEATABLE_TASKS_COMPLETED, "all")}};
  if (TaskData* t = tm->GetCurrentTask()) {
    // GetMetaData creates the record when the task has none yet, so asking for this report can add
    // one. The copy keeps the values below consistent with each other.
    const TaskManager::TaskMetaData m = tm->GetMetaData(t);
    out["current"] = {{"id", t->ID},
                      {"type", StatisticManager::TypeName(t->Type)},
                      {"complete", m.IsComplete()},
                      {"current_value", m.CurrentValue},
                      {"start_value", m.StartValue},
                      {"goal", m.ScaledGoalValue}};
  }
  // The bar's texts are optional: without a bar the section still holds the indices and the
  // current task.
  if (const UITaskManager* bar = UITaskManager::Ins()) {
    const auto& s = bar->State();
    out["bar"] = {{"text", s.text}, {"progress", s.progressText}, {"button", s.buttonLabel},
                  {"reward", s.rewardText}, {"visible", bar->Visible()}};
  }
  return out;
}

json EventReport() {
  EventManager* em = EventManager::Ins();
  const auto* meta = em ? em->GetActiveEventMeta() : nullptr;
  // The event needs its manager, its progress record and its authored data at once; with one of
  // them missing the section says it is not present.
  if (!em || !meta || !em->GetActiveEvent()) return json{{"present", false}};
  const ResourceManager* rm = ResourceManager::Ins();
  // A missing resource manager or an unset resource type counts as 0, so the three amounts stay in
  // the report either way.
  auto amount = [rm](const ResourceType* t) { return rm && t ? rm->GetAmount(t) : 0.0; };
  // The time left is given only for an active event and is 0 otherwise. A countdown that has run
  // below zero is raised to 0, so -3 is reported as 0.
  return json{{"present", true},
              {"id", meta->ID},
              {"name", em->GetActiveEvent()->Name},
              {"index", em->EventIndex()},
              {"status", StatusName(meta->GetStatus())},
              {"score", meta->CurrentValue},
              {"place", em->GetCurrentPlace()},
              {"total_wins", meta->TotalWins},
              {"end", FormatUtc(meta->EndDate)},
              {"seconds_left", meta->GetStatus() == EventManager::EventStatusTypes::ACTIVE ? em->TimeRemaining() : 0.0},
              {"cooldown_seconds", std::max(0.0f, em->Countdown())},
              {"income_doubler", em->IncomeDoublerActive()},
              {"participations", amount(em->RT_EventParticipations)},
              {"wins", amount(em->RT_EventWins)},
              {"tokens", amount(em->RT_EventToken)}};
}

json TutorialReport() {
  const Tutorial* t = Tutorial::Ins();
  if (!t) return json{{"present", false}};
  json out{{"active", t->IsActive()}, {"skipped", Tutorial::WasSkipped()}, {"steps_finished", t->StepsFinished()}};
  // The keys "step", "entry" and "text" appear only while a step is current.
  if (const TutorialStep* s = t->CurrentStep()) {
    out["step"] = s->name;
    out["entry"] = t->EntryIndex();
    out["text"] = t->VisibleText();
  }
  json done = json::array();
  // Goes through the step assets of the whole database, not just the current step. Without a
  // database the loop runs over an empty list and "done" stays an empty array.
  for (const TutorialStep* s : AssetDatabase::Current() ? AssetDatabase::Current()->All<TutorialStep>() : std::vector<TutorialStep*>{})
    if (Tutorial::StepDone(*s)) done.push_back(s->name);
  out["done"] = done;
  return out;
}

json NotificationsReport() {
  NotificationService& service = NotificationService::Current();
  json out{{"service", service.Describe()}};
  if (const PushNotifications* p = PushNotifications::Ins()) {
    out["allowed"] = p->AllowPushNotes;
    out["scheduled_ids"] = p->ScheduledNotes();
  }
  json channels = json::array();
  for (const auto& c : service.Channels()) channels.push_back({{"id", c.id}, {"name", c.name}, {"importance", c.importance}});
  out["channels"] = channels;
  // Only the recording service keeps what was sent. With another service the cast gives null, and
  // "sent" and "cancel_all_calls" are left out.
  if (const auto* rec = dynamic_cast<const RecordingNotificationService*>(&service)) {
    json sent = json::array();
    for (const auto& e : rec->Sent())
      sent.push_back({{"title", e.note.title}, {"text", e.note.text}, {"fire_time", FormatUtc(e.note.fireTime)},
                      {"cancelled", e.cancelled}});
    out["sent"] = sent;
    out["cancel_all_calls"] = rec->CancelCount();
  }
  // Reads the preference with the same test as HasShownPromptPreviously, so the answer does not
  // depend on a review manager being in the scene.
  out["review"] = {{"prompted", PreferenceStore::Current().GetInt(InAppReviewManager::kPrefKey, 0) == 1},
                   {"question_shown", UIInAppReviewPrompt::Ins() && UIInAppReviewPrompt::Ins()->IsShown()}};
  return out;
}
}  // namespace

void InstallLiveOpsRunnerHooks(RunnerHooks& hooks) {
  // {"claim_task": true}: the task bar's button.
  hooks.AddScriptCommand("claim_task", [](const json&, ScriptContext&) {
    TaskManager* tm = TaskManager::Ins();
    if (!tm) return Log::Warning("Script: claim_task needs the task manager");
    TaskData* t = tm->GetCurrentTask();
    // Taken before AcceptCompletedTask, which moves on to the next task when it pays, so that the
    // log names the task that was paid.
    const std::string id = t ? t->ID : "none";
    Log::Info("Script: claim_task " + id + (tm->AcceptCompletedTask() ? " paid" : " not complete"));
  });
  // {"event": "join" | "claim" | "double" | "upgrades"}: the event panel's start/end, claim and
  // income doubler, and its tab to the upgrades page.
  hooks.AddScriptCommand("event", [](const json& c, ScriptContext&) {
    EventManager* em = EventManager::Ins();
    // A value that is not a string becomes an empty text, matches no branch and ends in the usage
    // warning. The json is const here, so the key must be present before it is indexed.
    const std::string what = c["event"].is_string() ? c["event"].get<std::string>() : "";
    if (!em) return Log::Warning("Script: event needs the event manager");
    if (what == "join") em->JoinEvent();
    else if (what == "claim") Log::Info(std::string("Script: event claim ") + (em->ClaimReward() ? "paid" : "refused"));
    else if (what == "double") Log::Info(std::string("Script: income doubler ") + (em->DoubleIncome() ? "bought" : "refused"));
    else if (what == "upgrades") UIEventPanel::ShowUpgradesScreen();
    else Log::Warning("Script: event takes \"join\", \"claim\", \"double\" or \"upgrades\"");
  });
  // {"tutorial": "skip" | "continue"}: the skip button, or a tap on the dimmed background.
  hooks.AddScriptCommand("tutorial", [](const json& c, ScriptContext&) {
    Tutorial* t = Tutorial::Ins();
    const std::string what = c["tutorial"].is_string() ? c["tutorial"].get<std::string>() : "";
    if (!t) return Log::Warning("Script: tutorial needs the tutorial overlay");
    if (what == "skip") Log::Info(std::string("Script: tutorial ") + (t->Skip() ? "skipped" : "not skippable now"));
    else if (what == "continue") {
      // Unfinished text gets one extra tap first: it is tapped twice, finished text once.
      if (!t->TextComplete()) t->BackgroundTapped();
      t->BackgroundTapped();
    } else Log::Warning("Script: tutorial takes \"skip\" or \"continue\"");
  });
  // {"review": "accept" | "decline"}: the review question's two buttons.
  hooks.AddScriptCommand("review", [](const json& c, ScriptContext&) {
    UIInAppReviewPrompt* p = UIInAppReviewPrompt::Ins();
    const std::string what = c["review"].is_string() ? c["review"].get<std::string>() : "";
    if (!p || !p->IsShown()) return Log::Info("Script: no review question is shown");
    // Whatever is not "accept" cancels the question, including an empty or non-string value.
    if (what == "accept") p->AcceptReview();
    else p->CancelReview();
  });
  // {"background": true | false}: the game goes to the background or comes back.
  hooks.AddScriptCommand("background", [](const json& c, ScriptContext& ctx) {
    // A missing key counts as true. In PushNotifications::OnApplicationPause, true schedules the
    // reminders and false cancels them.
    ctx.scene.SendApplicationPause(c.value("background", true));
  });
  // The sections ignore the scene they are given because they read the singletons and services
  // instead.
  hooks.AddReportSection("tasks", [](Scene&) { return TasksReport(); });
  hooks.AddReportSection("event", [](Scene&) { return EventReport(); });
  hooks.AddReportSection("tutorial", [](Scene&) { return TutorialReport(); });
  hooks.AddReportSection("notifications", [](Scene&) { return NotificationsReport(); });
}

}  // namespace ev
