#include <gtest/gtest.h>

#include "engine/log.h"
#include "production/boost_fixture.h"

namespace ev::test {
namespace {

class GeneratorTest : public BoostFixture {
 protected:
  double Power() { return Amount("RT_Power"); }
};

TEST_F(GeneratorTest, EachPowerUpAddsItsHoursItsFactorAndItsBuff) {
  MakeBoost();
  struct Step_ {
    int level;
    int secondsLeft;
    float rate;
    size_t buffs;
  } steps[] = {{1, 3600, 10, 1}, {2, 7200, 20, 2}, {3, 14400, 45, 3}};  // the third buff adds 5 to the stat
  int started = 0;
  Subscription watch(generator->OnGeneratorStarted, [&] { ++started; });
  for (const Step_& s : steps) {
    ASSERT_TRUE(generator->IncreasePower());
    EXPECT_EQ(generator->BuffCount, s.level);
    EXPECT_EQ(generator->TimeRemaining, s.secondsLeft) << "level " << s.level;
    EXPECT_FLOAT_EQ(generator->CurrentPowerRate, s.rate) << "level " << s.level;
    EXPECT_EQ(buffs->ActiveBuffs().size(), s.buffs);
  }
  EXPECT_EQ(started, 3);
  // The rate follows the production stat: without that buff it is back to 10 x 3.
  buffs->CancelBuff("gen3");
  EXPECT_FLOAT_EQ(generator->CurrentPowerRate, 30.0f);
}

TEST_F(GeneratorTest, ARefillAtTheTopLevelKeepsThePositionWithinTheMinute) {
  MakeBoost();
  for (int i = 0; i < 3; ++i) generator->IncreasePower();
  Clock().Advance(14400 - (3600 + 600 + 25));  // 1 h 10 min 25 s left
  ASSERT_TRUE(generator->IncreasePower());
  EXPECT_EQ(generator->BuffCount, 3);
  EXPECT_EQ(generator->TimeRemaining, 3 * 3600 + 59 * 60 + 25);
  EXPECT_EQ(buffs->ActiveBuffs().size(), 3u);  // a refill grants no buff
}

TEST_F(GeneratorTest, MinutesRunWhileClosedArePaidFromTheSavedWholeMinute) {
  SetClock("2026-03-01T10:00:00Z");
  MakeBoost();
  generator->IncreasePower();  // rate 10 until 11:00
  SetClock("2026-03-01T10:00:40Z");
  const double before = Power();
  RestartBoost(29 * 60 + 30);  // saved as the app closed, back at 10:30:10
  EXPECT_DOUBLE_EQ(Power() - before, 300.0);
  EXPECT_EQ(generator->BuffCount, 1);
  EXPECT_EQ(generator->TimeRemaining, 29 * 60 + 50);
  EXPECT_NEAR(generator->NextPowerIncrease, 10.0f, 0.1f);  // and the first frame's time
}

TEST_F(GeneratorTest, AGeneratorThatRanOutWhileClosedPaysUpToItsEndAndIsOff) {
  SetClock("2026-03-01T10:00:00Z");
  MakeBoost();
  generator->IncreasePower();  // ends at 11:00
  SetClock("2026-03-01T10:20:05Z");
  const double before = Power();
  RestartBoost(4 * 3600 + 39 * 60 + 55);  // saved at 10:20:05, back at 15:00
  EXPECT_DOUBLE_EQ(Power() - before, 400.0);  // 40 minutes, not 280
  EXPECT_EQ(generator->BuffCount, 0);
  EXPECT_FLOAT_EQ(generator->CurrentPowerRate, 0.0f);
  EXPECT_EQ(generator->TimeRemaining, 0);
}

TEST_F(GeneratorTest, ATimeSkipPaysItsWholeMinutesAndShortensTheRun) {
  MakeBoost();
  generator->IncreasePower();
  generator->SkipTime(90);
  EXPECT_DOUBLE_EQ(Power(), 10.0);
  EXPECT_EQ(generator->TimeRemaining, 3600 - 90);
  int finished = 0;
  Subscription watch(generator->OnGeneratorFinished, [&] { ++finished; });
  generator->SkipTime(7200);  // past the end: only the minutes that were left are paid
  EXPECT_DOUBLE_EQ(Power(), 10.0 + 58 * 10);
  EXPECT_EQ(generator->BuffCount, 0);
  EXPECT_EQ(finished, 1);
  EXPECT_NE(buffs->FindActive("gen1"), nullptr);  // left to run out on its own
}

TEST_F(GeneratorTest, WhileRunningItPaysOncePerMinuteAndStopsAtItsEnd) {
  MakeBoost();
  generator->IncreasePower();
  Step(58, 1.0);
  EXPECT_DOUBLE_EQ(Power(), 0.0);
  Step(4, 1.0);
  EXPECT_DOUBLE_EQ(Power(), 10.0);  // about a second after the first minute boundary
  Step(60, 1.0);
  EXPECT_DOUBLE_EQ(Power(), 20.0);
  int finished = 0;
  Subscription watch(generator->OnGeneratorFinished, [&] { ++finished; });
  Step(3600, 1.0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(generator->BuffCount, 0);
  EXPECT_DOUBLE_EQ(Power(), 600.0);  // sixty payments, the last one as the time ran out
  EXPECT_EQ(buffs->FindActive("gen1"), nullptr);
}

TEST_F(GeneratorTest, ARestartDoesNotGrantTheLevelBuffsAgain) {
  MakeBoost();
  generator->IncreasePower();
  generator->IncreasePower();
  Step(100, 1.0);
  const float left = buffs->FindActive("gen1")->TimeLeft;
  RestartBoost(5);
  EXPECT_EQ(generator->BuffCount, 2);
  ASSERT_NE(buffs->FindActive("gen1"), nullptr);
  EXPECT_FLOAT_EQ(buffs->FindActive("gen1")->TimeLeft, left);
  // A level buff that ran out while playing is switched on again for the running generator.
  buffs->CancelBuff("gen2");
  RestartBoost(5);
  ASSERT_NE(buffs->FindActive("gen2"), nullptr);
  EXPECT_FLOAT_EQ(buffs->FindActive("gen2")->TimeLeft, 3600.0f);
}

TEST_F(GeneratorTest, BadRecordsWarnAndLoseNothing) {
  struct Case {
    const char* record;
    int level;
    const char* warning;
    bool kept;
  } cases[] = {
      // A level without an end date is no running generator.
      {R"({"BuffCount": 2, "EndDate": "tomorrow", "LastSaved": "2026-01-01T00:00:00Z"})", 0,
       "Stored record generator: field EndDate is not a date", true},
      {R"({"BuffCount": 7, "EndDate": "2026-01-01T03:00:00Z", "LastSaved": "2026-01-01T00:00:00Z"})", 3,
       "field BuffCount is 7, outside 0 .. 3; set to 3", true},
      {R"({"BuffCount": -1, "EndDate": "2026-01-01T03:00:00Z", "LastSaved": "2026-01-01T00:00:00Z"})", 0,
       "field BuffCount is -1, outside 0 .. 3; set to 0", true},
  };
  for (const Case& c : cases) {
    StoreRecord("generator", c.record);
    LogCapture log;
    MakeBoost();
    EXPECT_EQ(generator->BuffCount, c.level) << c.record;
    EXPECT_TRUE(log.Contains(c.warning)) << c.record;
    EXPECT_EQ(Prefs().HasKey("save_generator_corrupt"), c.kept) << c.record;
    DestroyScene();
    SaveManager::ResetState();
    Prefs().DeleteAll();
  }
}

TEST_F(GeneratorTest, TimeInTheBackgroundIsPaidOnReturnLikeTimeClosed) {
  SetClock("2026-03-01T10:00:00Z");
  MakeBoost();
  generator->IncreasePower();  // rate 10 until 11:00
  SetClock("2026-03-01T10:05:20Z");
  const double before = Power();
  GetScene().SendApplicationPause(true);  // counted from 10:05
  Clock().Advance(20 * 60);
  GetScene().SendApplicationPause(false);
  EXPECT_DOUBLE_EQ(Power() - before, 200.0);
  EXPECT_EQ(generator->BuffCount, 1);
  EXPECT_EQ(generator->TimeRemaining, 34 * 60 + 40);
  // Away past the end: paid up to it, then off with its level buff.
  int finished = 0;
  Subscription watch(generator->OnGeneratorFinished, [&] { ++finished; });
  GetScene().SendApplicationPause(true);  // counted from 10:25
  Clock().Advance(3 * 3600);
  GetScene().SendApplicationPause(false);
  EXPECT_DOUBLE_EQ(Power() - before, 200.0 + 350.0);
  EXPECT_EQ(generator->BuffCount, 0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(buffs->FindActive("gen1"), nullptr);
}

}  // namespace
}  // namespace ev::test
