/*
 * Checks the timer queues through their whole life: adding, counting down, finishing, collecting,
 * skipping, rushing, saving and loading. Jobs in a group run one after another from the head, so
 * most checks look at the head's remaining time and the length of the queue. Step and StepSeconds
 * let the game run, while Clock().Advance moves only the wall clock, as when the game is closed. A
 * TimerEventLog sees only what is raised after it was made, so where a test creates it decides
 * what is counted.
 */
#include <gtest/gtest.h>

#include "core/helper.h"
#include "core/save_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "production/production_fixture.h"

namespace ev::test {

namespace {
class TimeKeeperTest : public ProductionFixture {
 protected:
  const TimeData* Head(const std::string& g) { return Keeper().GetNextTimeData(g); }
  size_t Length(const std::string& g) {
    const TimeKeeper::Queue* q = Keeper().GetDataByType(g);
    return q ? q->size() : 0;
  }
  // TimeRemaining is in milliseconds. An empty queue gives -1, so a job that vanished fails a
  // check for the time left instead of crashing it.
  double SecondsLeft(const std::string& g) { return Head(g) ? Head(g)->TimeRemaining / 1000.0 : -1; }
};

struct ScaleCase {
  float speed, duration, scaled;
};
}  // namespace

TEST_F(TimeKeeperTest, RefinementSpeedDividesDurationsRoundingHalvesToEven) {
  // 5 / 2 = 2.5 rounds down to 2 and 7 / 2 = 3.5 rounds up to 4, each to the even neighbour. A
  // speed of 0 or below leaves the duration as it is, which also avoids dividing by zero.
  for (const ScaleCase c : {ScaleCase{2, 5, 2}, ScaleCase{2, 7, 4}, ScaleCase{1, 5, 5}, ScaleCase{0, 9, 9},
                            ScaleCase{-3, 9, 9}, ScaleCase{1.5f, 60, 40}}) {
    SetStat("ST_RefinementSpeed", c.speed);
    EXPECT_EQ(Keeper().Scaled(c.duration), c.scaled) << "speed " << c.speed << " duration " << c.duration;
  }
}

TEST_F(TimeKeeperTest, QueueCatchesUpAfterAnAbsenceChainingEachJobToTheEndOfTheLastOne) {
  Step();
  const UtcTime queuedAt = Clock().UtcNow();
  for (int i = 0; i < 3; ++i) Keeper().AddTimer("BRONZE", 60);
  Keeper().Load("BRONZE", false);
  Restart();

  // 150 s cover two jobs of 60 s and the first 30 s of the third.
  Clock().Advance(150);
  TimerEventLog log;
  Keeper().Load("BRONZE", false);
  // Each job goes through its three events before the next one begins.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"removed:BRONZE:60", "finished:BRONZE:60", "collected:BRONZE:60",
                                                 "removed:BRONZE:60", "finished:BRONZE:60", "collected:BRONZE:60"}));
  ASSERT_EQ(Length("BRONZE"), 1u);
  EXPECT_NEAR(SecondsLeft("BRONZE"), 30, 0.01);
  // The third job starts where the second ended, 120 s after queueing, and not at the moment of
  // loading; otherwise the 30 s already served would be lost.
  EXPECT_EQ(Head("BRONZE")->DateStart, queuedAt + std::chrono::seconds(120));
  EXPECT_TRUE(Keeper().IsCountingDown("BRONZE"));
}

TEST_F(TimeKeeperTest, CountDownRunsInGameTimeSoGameSpeedFinishesSooner) {
  Time::timeScale = 2;
  TimerEventLog log;
  Keeper().AddTimer("G", 10);
  Step(60 * 4);  // 4 real seconds, 8 game seconds
  EXPECT_EQ(log.Count("collected"), 0);
  EXPECT_NEAR(SecondsLeft("G"), 2, 0.05);
  // A check from the wall clock (6 s since queueing) must not take back the faster progress.
  Keeper().RequestTimerUpdate();
  // The wall clock alone has seen 4 s and would put the job back to 6 s left.
  EXPECT_NEAR(SecondsLeft("G"), 2, 0.05);
  Step(60 * 2);
  EXPECT_EQ(log.Count("collected:G"), 1);
  EXPECT_EQ(Length("G"), 0u);
}

TEST_F(TimeKeeperTest, GameSpeedProgressSurvivesARestart) {
  Time::timeScale = 4;
  Keeper().Load("G", false);
  Keeper().AddTimer("G", 100);
  Step(60 * 10);  // 40 game seconds in 10 real ones
  Restart();
  Keeper().Load("G", false);
  // 100 less the 40 game seconds leaves 60. Working from the 10 real seconds alone would give 90.
  EXPECT_NEAR(SecondsLeft("G"), 60, 0.1);
}

TEST_F(TimeKeeperTest, ManualJobWaitsForCollectionAndTheNextOneIsTimedFromItsQueueing) {
  TimerEventLog log;
  // The last argument makes the job a manual one: it finishes by itself but stays queued until
  // CollectTimer.
  Keeper().AddTimer("M", 10, {}, false);
  StepSeconds(1);
  Keeper().AddTimer("M", 60, {}, false);
  StepSeconds(49.5);
  EXPECT_EQ(log.Count("finished:M:10"), 1);
  EXPECT_EQ(log.Count("collected"), 0);
  ASSERT_EQ(Length("M"), 2u);
  EXPECT_TRUE(Head("M")->HasFinished);

  Keeper().CollectTimer("M");
  EXPECT_EQ(log.Count("collected:M:10"), 1);
  ASSERT_EQ(Length("M"), 1u);
  // Chained to the end of the first job, as automatic jobs are, it would still have about 19.5 s
  // to go.
  EXPECT_NEAR(SecondsLeft("M"), 10.5, 0.1);  // queued 49.5 s ago, 60 s long
  Keeper().CollectTimer("M");                 // not run down yet: nothing
  EXPECT_EQ(log.Count("collected"), 1);
}

TEST_F(TimeKeeperTest, TimeSkipSpendsItsBudgetOverTheQueueInOrder) {
  TimerEventLog log;
  Keeper().AddTimer("T", 20);
  Keeper().AddTimer("T", 60);
  // The first job uses up 20 of the 30 s, and the other 10 go to the next one as BonusTime: 60 -
  // 10 = 50.
  Keeper().ReduceTime(30);
  EXPECT_EQ(log.Count("collected:T:20"), 1);
  ASSERT_EQ(Length("T"), 1u);
  EXPECT_FLOAT_EQ(Head("T")->BonusTime, 10);
  EXPECT_NEAR(SecondsLeft("T"), 50, 0.01);
}

TEST_F(TimeKeeperTest, BankingAroundTheBackgroundNeverAppliesASkipTwice) {
  Keeper().AddTimer("T", 100);
  Keeper().ReduceTime(30);
  EXPECT_NEAR(SecondsLeft("T"), 70, 0.01);
  // Going to the background and back must leave the 70 s alone; a skip applied once more would
  // take off another 30.
  for (int i = 0; i < 3; ++i) {
    GetScene().SendApplicationPause(true);
    GetScene().SendApplicationPause(false);
  }
  EXPECT_NEAR(SecondsLeft("T"), 70, 0.01);
}

TEST_F(TimeKeeperTest, TimeSkipOnOneGroupLeavesTheOthers) {
  Keeper().AddTimer("A", 100);
  Keeper().AddTimer("B", 100);
  Keeper().ReduceTime(40, "A");
  EXPECT_NEAR(SecondsLeft("A"), 60, 0.01);
  EXPECT_NEAR(SecondsLeft("B"), 100, 0.01);
}

TEST_F(TimeKeeperTest, RushFinishesTheFirstJobsAtOnce) {
  TimerEventLog log;
  for (int i = 0; i < 4; ++i) Keeper().AddTimer("R", 30 + i);
  // The jobs of 30 and 31 s are finished, which leaves those of 32 and 33.
  Keeper().FinishEntry("R", 2, true);
  EXPECT_EQ(log.Count("collected"), 2);
  ASSERT_EQ(Length("R"), 2u);
  EXPECT_EQ(Head("R")->Duration, 32);
  EXPECT_NEAR(Keeper().SecondsUntilEmpty("R"), 32 + 33, 0.01);
}

TEST_F(TimeKeeperTest, EndlessJobNeverCompletesAndGetsNoCountDown) {
  TimerEventLog log;
  // A duration of -1 means the job has no end, so SecondsUntilEmpty has no sum to give and answers
  // -1 too.
  Keeper().AddTimer("E", -1);
  Clock().Advance(365 * 86400.0);
  Keeper().RequestTimerUpdate();
  StepSeconds(2);
  EXPECT_EQ(Length("E"), 1u);
  EXPECT_FALSE(Keeper().IsCountingDown("E"));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(Keeper().SecondsUntilEmpty("E"), -1);
}

TEST_F(TimeKeeperTest, ClearingEveryQueueLeavesBuffsUnlessAsked) {
  Keeper().AddTimer("A", 100);
  Keeper().AddTimer(TimeKeeper::kBuffsGroup, 100);
  // An empty group name stands for all queues; the second argument decides whether the buffs group
  // goes as well.
  Keeper().ClearEntries("", false);
  EXPECT_FALSE(Keeper().HasDataOfType("A"));
  EXPECT_TRUE(Keeper().HasDataOfType(TimeKeeper::kBuffsGroup));
  Keeper().ClearEntries("", true);
  EXPECT_FALSE(Keeper().HasDataOfType(TimeKeeper::kBuffsGroup));
}

TEST_F(TimeKeeperTest, FasterRefiningShortensTheRunningJob) {
  Keeper().AddTimer("F", 60);
  StepSeconds(30);
  SetStat("ST_RefinementSpeed", 1.5f);  // 60 s becomes 40 s, 30 of them done
  // SetStat only changes the value. This call is what tells the keeper to scale the running job
  // again: 60 / 1.5 = 40, less the 30 s done.
  ST("ST_RefinementSpeed")->TriggerUpdate();
  EXPECT_FLOAT_EQ(Head("F")->ScaledDuration, 40);
  EXPECT_NEAR(SecondsLeft("F"), 10, 0.05);
}

TEST_F(TimeKeeperTest, ALongQueueCatchesUpInOneCheck) {
  // 3000 jobs of 10 s need 30000 s, a little over eight hours, so the week away covers them all
  // and the single check on return must collect each one.
  for (int i = 0; i < 3000; ++i) Keeper().AddTimer("L", 10);
  TimerEventLog log;
  GetScene().SendApplicationPause(true);
  Clock().Advance(7 * 86400.0);
  GetScene().SendApplicationPause(false);
  EXPECT_EQ(log.Count("collected:L"), 3000);
  EXPECT_FALSE(Keeper().HasDataOfType("L"));
}

// The wall clock moved while the game was closed. Each job is paid exactly once whatever
// the clock does, and none is dropped.
TEST_F(TimeKeeperTest, ClockFaultsNeverPayTwiceAndNeverDropAJob) {
  Keeper().Load("C", false);
  for (int i = 0; i < 3; ++i) Keeper().AddTimer("C", 600);
  // This log outlives the restarts, so its counts add up over all the reopenings below.
  TimerEventLog log;
  auto reopenAfter = [&](double seconds) {
    Restart();
    Clock().Advance(seconds);
    Keeper().Load("C", false);
  };

  reopenAfter(-86400);  // back a day: the head now waits a day longer
  EXPECT_EQ(Length("C"), 3u);
  EXPECT_NEAR(SecondsLeft("C"), 86400 + 600, 1);

  // The clock now stands 700 s after queueing: the first 600 s job is over and the second is 100 s
  // in.
  reopenAfter(86400 + 700);  // back to normal and a bit: only the first is done
  EXPECT_EQ(log.Count("collected"), 1);

  reopenAfter(-3600);   // back again: nothing is paid again
  reopenAfter(30 * 86400.0);  // a month ahead: the rest, once each
  reopenAfter(-30 * 86400.0);
  reopenAfter(30 * 86400.0);
  // Six reopenings, three of them with the clock set back, and still one payment for each of the
  // three jobs.
  EXPECT_EQ(log.Count("collected"), 3);
  EXPECT_FALSE(Keeper().HasDataOfType("C"));
}

TEST_F(TimeKeeperTest, StoredJobsWithBrokenFieldsAreKeptAndRunFromNow) {
  // The first job has an unreadable date, the second a negative duration, and the third entry is a
  // bare number that cannot become a job, so two are left.
  nlohmann::json rec = {{"ID", "C"},
                        {"Data",
                         {{{"Duration", 60}, {"ScaledDuration", 60}, {"TimeRemaining", -5000},
                           {"DateStartString", "yesterday-ish"}},
                          {{"Duration", -20}, {"DateStartString", "2025-12-31T23:59:00Z"}},
                          7}}};
  // Load expects a stored record in this form, not as plain JSON.
  Prefs().SetString("save_C", Helper::EncryptDecrypt(rec.dump()));

  LogCapture logs;
  TimerEventLog events;
  Keeper().Load("C", false);
  EXPECT_TRUE(logs.Contains("Data[0].DateStartString \"yesterday-ish\" is not a date"));
  EXPECT_TRUE(logs.Contains("runs as an immediate one"));
  // The unreadable date restarts its job now; the one behind it cannot finish before it.
  ASSERT_EQ(Length("C"), 2u);
  // The stored remainder of -5000 does not count as finished; the job gets its full 60 s again.
  EXPECT_NEAR(SecondsLeft("C"), 60, 0.01);
  EXPECT_TRUE(events.lines.empty());
  StepSeconds(61);
  // Once the first job is over, the immediate one behind it follows without a wait of its own.
  EXPECT_EQ(events.Count("collected"), 2);
}

}  // namespace ev::test
