/*
 * Exercises local notifications and the in-app review prompt through platform services that record
 * calls or answer as scripted. Notifications go from a direct call or a reminder source to the
 * recorder in notes, where both sent and pending ones can be read. The review path runs from a
 * claimed task to the prompt, and from an accepted prompt to the store's flow or the store page.
 * The review service and the URL opener are shared across tests, so they are reset around each
 * one.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/services/platform.h"
#include "engine/services/review_prompt.h"
#include "liveops/event_manager.h"
#include "liveops/in_app_review_manager.h"
#include "liveops/in_app_review_task_trigger.h"
#include "liveops/push_notifications.h"
#include "liveops/task_manager.h"
#include "liveops/ui_in_app_review_prompt.h"
#include "liveops_fixture.h"

namespace ev::test {
namespace {

class NotificationTest : public LiveOpsFixture {
 protected:
  void SetUp() override {
    LiveOpsFixture::SetUp();
    // The key "soon" ties this text to the reminder source registered under the same name.
    AddAssets(R"([
      {"kind": "Prefab", "name": "P_Push", "components": [{"type": "PushNotifications",
        "Messages": {"soon": {"Title": "Soon", "Text": "Something ends"}}}]}
    ])");
  }
};

// Two components share one recorder, so a repeated registration would show up as a second channel.
TEST_F(NotificationTest, DefaultChannelIsRegisteredOnce) {
  Make<PushNotifications>("P_Push");
  Make<PushNotifications>("P_Push");
  ASSERT_EQ(notes->Channels().size(), 1u);
  EXPECT_EQ(notes->Channels()[0].id, "default");
  EXPECT_EQ(notes->Channels()[0].name, "Embervault Channel");
  EXPECT_EQ(notes->Channels()[0].description, "Embervault Notifications");
  EXPECT_EQ(notes->Channels()[0].importance, 3);
}

TEST_F(NotificationTest, SchedulingOnceSwitchingOffCancelsAndOnSchedulesNothing) {
  auto& push = Make<PushNotifications>("P_Push");
  ASSERT_TRUE(push.RegisterPushNotification("a", "T", "X", 120));
  // The id decides, not the text: a note already scheduled under "a" blocks the next one.
  EXPECT_FALSE(push.RegisterPushNotification("a", "T", "X", 120));  // once per launch
  ASSERT_EQ(notes->Sent().size(), 1u);
  EXPECT_EQ(notes->Sent()[0].note.channel, "default");
  EXPECT_EQ(notes->Sent()[0].note.smallIcon, "app_icon_small");
  EXPECT_EQ(notes->Sent()[0].note.largeIcon, "app_icon_large");
  EXPECT_EQ(notes->Sent()[0].note.fireTime, AddSeconds(Clock().UtcNow(), 120));
  push.TogglePushNotes();
  // The default passed here is the opposite of the expected value, so a missing key fails the
  // check. The later read with default 0 does the same for the value 1.
  EXPECT_EQ(Prefs().GetInt("AllowPushNotes", 1), 0);
  EXPECT_EQ(notes->PendingCount(), 0);
  EXPECT_FALSE(push.RegisterPushNotification("b", "T", "X", 5));
  push.TogglePushNotes();
  EXPECT_EQ(Prefs().GetInt("AllowPushNotes", 0), 1);
  EXPECT_EQ(notes->PendingCount(), 0);
  // Sent keeps cancelled notes while PendingCount does not, so a size of 1 shows that nothing new
  // was scheduled after switching back on.
  EXPECT_EQ(notes->Sent().size(), 1u);
  // A later launch reads the switch.
  push.TogglePushNotes();
  EXPECT_FALSE(Make<PushNotifications>("P_Push").AllowPushNotes);
}

// Sources are asked when the game is paused. A number of seconds schedules a note with the title
// and text stored under the source's key, and an empty optional schedules none.
TEST_F(NotificationTest, BackgroundSchedulesRemindersAndComingBackCancelsThem) {
  auto& push = Make<PushNotifications>("P_Push");
  std::optional<double> in = 300;
  push.AddReminderSource("soon", [&] { return in; });
  push.AddReminderSource("nothing", [] { return std::optional<double>{}; });
  GetScene().SendApplicationPause(true);
  ASSERT_EQ(notes->PendingCount(), 1);
  EXPECT_EQ(notes->Sent()[0].note.title, "Soon");
  GetScene().SendApplicationPause(false);
  EXPECT_EQ(notes->PendingCount(), 0);
  EXPECT_TRUE(push.ScheduledNotes().empty());
  // Forgotten ids may be scheduled again on the next trip to the background.
  GetScene().SendApplicationPause(true);
  EXPECT_EQ(notes->PendingCount(), 1);
}

TEST_F(NotificationTest, RefusingServiceWarnsOnceAndPlayGoesOn) {
  LogCapture log;
  auto& push = Make<PushNotifications>("P_Push");
  notes->refuse = true;
  EXPECT_FALSE(push.RegisterPushNotification("a", "T", "X", 1));
  EXPECT_FALSE(push.RegisterPushNotification("b", "T", "X", 1));
  EXPECT_EQ(log.Count("refused"), 1);
  notes->refuse = false;
  // A refused note does not use up its id, so "a" can be tried again once the service accepts.
  EXPECT_TRUE(push.RegisterPushNotification("a", "T", "X", 1));
}

// Both tasks need a single tap, and only T2 triggers the prompt. The page URL has {0} replaced by
// the app id.
class ReviewTest : public LiveOpsFixture {
 protected:
  void SetUp() override {
    LiveOpsFixture::SetUp();
    ReviewPromptService::Current().Reset();
    // The opener captures this fixture, which is why TearDown has to remove it before the fixture
    // goes away.
    Platform::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    AddAssets(R"([
      {"kind": "TaskData", "name": "T1", "Type": "TAPS", "GoalValue": 1},
      {"kind": "TaskData", "name": "T2", "Type": "TAPS", "GoalValue": 1},
      {"kind": "Prefab", "name": "P_Tasks", "components": [{"type": "TaskManager", "TasksCritical": ["T1", "T2"]}]},
      {"kind": "Prefab", "name": "P_Review", "components": [{"type": "InAppReviewManager", "AppID_Android": "app.id",
        "StorePageUrl": "https://embervault.example/game/{0}"}]},
      {"kind": "Prefab", "name": "P_Prompt", "components": [{"type": "UIInAppReviewPrompt"}]},
      {"kind": "Prefab", "name": "P_Trigger", "components": [{"type": "InAppReviewTaskTrigger", "TaskToTriggerPrompt": "T2"}]}
    ])");
  }
  void TearDown() override {
    Platform::SetUrlOpener(nullptr);
    ReviewPromptService::Current().Reset();
    LiveOpsFixture::TearDown();
  }
  std::vector<std::string> opened;
};

// Covers declining and accepting. Declining leaves the stored flag at 0, so the question can be
// asked again; accepting sets it to 1, and later requests show nothing.
TEST_F(ReviewTest, AskedAfterTheTriggerTaskDeclineAsksAgainAcceptRunsOnce) {
  Ledger();
  auto& tasks = Make<TaskManager>("P_Tasks");
  auto& prompt = Make<UIInAppReviewPrompt>("P_Prompt");
  auto& review = Make<InAppReviewManager>("P_Review");
  Make<InAppReviewTaskTrigger>("P_Trigger");
  Step();
  // One tap meets a goal of 1, so each call claims the current task and moves on to the next.
  auto claim = [&] {
    StatisticManager::AddStatistic(StatisticManager::StatisticTypes::TAPS, "all", 1);
    ASSERT_TRUE(tasks.AcceptCompletedTask());
  };
  claim();  // T1: not the trigger task
  EXPECT_FALSE(prompt.IsShown());
  claim();  // T2
  ASSERT_TRUE(prompt.IsShown());
  prompt.CancelReview();
  EXPECT_FALSE(prompt.IsShown());
  EXPECT_EQ(Prefs().GetInt("inappreview_prompted", 0), 0);
  EXPECT_TRUE(opened.empty());
  // The trigger switched itself off; a later request asks again.
  claim();
  // The list has wrapped round, so these two claims finish T1 and T2 again. The trigger task is
  // reached a second time without a prompt.
  claim();
  EXPECT_FALSE(prompt.IsShown());
  review.ShowReviewPrompt();
  ASSERT_TRUE(prompt.IsShown());
  prompt.AcceptReview();
  EXPECT_EQ(Prefs().GetInt("inappreview_prompted", 0), 1);
  // No review was prepared in this test, so accepting opens the store page directly.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://embervault.example/game/app.id");
  review.ShowReviewPrompt();
  EXPECT_FALSE(prompt.IsShown());
  EXPECT_EQ(prompt.TimesShown(), 2);
  // No preparation either, once the flow has run.
  ReviewPromptService::Current().Preload();
  // Preparation starts 1 s after Preload, so 2 s would be enough for a request to show up.
  StepSeconds(2);
  EXPECT_EQ(ReviewPromptService::Current().Requests(), 0);
}

TEST_F(ReviewTest, PreparedReviewLaunchesTheStoreFlowAndFallsBackToThePageOnError) {
  ReviewPromptService& service = ReviewPromptService::Current();
  service.requestFlow = [](ReviewPromptService::Answer a) { a(true, ""); };
  std::string launchError;
  // launchError is captured by reference: while it is empty the flow succeeds, and setting it
  // later makes the same callback fail.
  service.launchFlow = [&](ReviewPromptService::Answer a) { a(launchError.empty(), launchError); };
  Make<UIInAppReviewPrompt>("P_Prompt");
  auto& review = Make<InAppReviewManager>("P_Review");
  Step();
  service.Preload();  // what the game flow does once the game runs
  EXPECT_FALSE(review.HasPreparedReview());  // after 1 s of real time
  // Goes past the 1 s delay. The request is answered at once, so the review is then ready.
  StepSeconds(1.2);
  ASSERT_TRUE(review.HasPreparedReview());
  review.ShowReviewPrompt();
  UIInAppReviewPrompt::Ins()->AcceptReview();
  EXPECT_EQ(service.Launches(), 1);
  EXPECT_TRUE(opened.empty());
  // An error from the store's flow opens the page instead.
  Prefs().SetInt("inappreview_prompted", 0);
  launchError = "FLOW_FAILED";
  service.Preload();
  StepSeconds(1.2);
  review.ShowReviewPrompt();
  UIInAppReviewPrompt::Ins()->AcceptReview();
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace ev::test
