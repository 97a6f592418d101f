/*
 * Checks the counters of the wave manager: the current wave, its highest marks, the round, and the
 * gold rates and label text built on them. The tests move the wave through the manager's own
 * calls, then read the outcome from its getters, the resource ledger and the statistics. The
 * expected round is (wave - 1) modulo 5, whatever second argument SetWave gets: waves 3 and 8 are
 * both round 2.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/statistic_manager.h"
#include "run/run_fixture.h"
#include "run/wave_manager.h"

namespace ev::test {
namespace {

using Stats = StatisticManager::StatisticTypes;

class WaveCounters : public RunFixture {};

TEST_F(WaveCounters, FreshLedgerWithoutStartingWaveReadsZero) {
  // The ledger is emptied before the first read, so the getters have no entries to go by and must
  // answer 0.
  Ledger().SaveWrapper.AvailableResources.clear();
  EXPECT_EQ(Waves().GetWaveCurrent(), 0);
  EXPECT_EQ(Waves().GetWaveHighest(), 0);
  EXPECT_EQ(Waves().GetWaveRound(), 0);
}

TEST_F(WaveCounters, SetWaveLeavesTheHighestWavesAndMovesTheRoundWithTheWave) {
  WaveManager& w = Waves();
  // Puts the highest marks at 10 before the subscriptions exist, so this move is not in the event
  // counts below.
  w.SetWave(10, 4);
  int waveEvents = 0, roundEvents = 0;
  Subscription a(WaveManager::OnWaveChanged(), [&] { ++waveEvents; });
  Subscription b(WaveManager::OnRoundChanged(), [&] { ++roundEvents; });
  w.SetWave(3, -1);
  EXPECT_EQ(w.GetWaveCurrent(), 3);
  EXPECT_EQ(w.GetWaveHighest(), 10);
  EXPECT_EQ(w.GetWaveHighestPerPrestige(), 10);
  EXPECT_EQ(w.GetWaveRound(), 2);
  EXPECT_EQ(waveEvents, 1);
  EXPECT_EQ(roundEvents, 1);
  // The same place in the run again announces no round change.
  w.SetWave(8, 0);
  EXPECT_EQ(w.GetWaveRound(), 2);
  EXPECT_EQ(roundEvents, 1);
}

TEST_F(WaveCounters, IncreaseWaveSetsHighestStatisticButSetWaveDoesNot) {
  WaveManager& w = Waves();
  w.SetWave(9, 0);
  // SetWave leaves this statistic alone, so it is brought level with wave 9 by hand. The win must
  // then lift it to 10.
  StatisticManager::SetStatistic(Stats::REACHED_WAVE, "highest", 9);
  const double allBefore = StatisticManager::GetStatistic(Stats::REACHED_WAVE, "all");
  w.IncreaseWave(false);
  EXPECT_EQ(w.GetWaveCurrent(), 10);
  EXPECT_EQ(w.GetWaveHighest(), 10);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_WAVE, "highest"), 10);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_WAVE, "all"), allBefore + 1);
  // The highest mark follows to 11 while the statistic stays at the 10 the win gave it.
  w.SetWave(11, 0);
  EXPECT_EQ(w.GetWaveHighest(), 11);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_WAVE, "highest"), 10);
}

// The label's "to go" counts the waves left to the next super-boss wave (every 5th), whatever
// moved the wave: wins, a loss that drops a wave, a zone change, a prestige back to wave 1.
TEST_F(WaveCounters, TheRoundCountsTheWavesLeftToTheNextFifthWave) {
  WaveManager& w = Waves();
  struct Step {
    const char* what;
    std::function<void()> act;
    int wave, toGo;
  };
  // The steps share one manager and run in order, each starting from the wave the previous one
  // left, so reordering them changes the expected numbers. To go is 5 - (wave - 1) modulo 5: wave
  // 5 gives 5 - 4 = 1, wave 6 wraps to 5 - 0 = 5, and wave 12 gives 5 - 1 = 4.
  const std::vector<Step> steps = {
      {"start", [&] { w.SetWave(1, 0); }, 1, 5},
      {"win", [&] { w.IncreaseWave(false); }, 2, 4},
      {"win", [&] { w.IncreaseWave(true); }, 3, 3},
      {"win", [&] { w.IncreaseWave(false); }, 4, 2},
      {"win", [&] { w.IncreaseWave(false); }, 5, 1},
      {"win past the fifth", [&] { w.IncreaseWave(false); }, 6, 5},
      {"loss drops a wave", [&] { w.SetWave(5, 0); }, 5, 1},
      {"jump", [&] { w.SetWave(12, 0); }, 12, 4},
      {"zone change", [&] { w.ResetWave(); }, 12, 4},
      {"prestige", [&] { w.SetWave(1, -1); }, 1, 5},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(w.GetWaveCurrent(), s.wave) << s.what;
    EXPECT_EQ(w.FormatWaveDisplay("{1}"), std::to_string(s.toGo)) << s.what << " at wave " << s.wave;
  }
}

TEST_F(WaveCounters, CompletedMarkOfAnOldSaveIsSeededFromTheHighestWave) {
  WaveManager& w = Waves();
  w.SetWave(12, 0);
  // Has to come before the getter, because reading the mark is what creates the entry.
  ASSERT_FALSE(Ledger().HasResource(RT("RT_WaveHighestCompleted")));
  EXPECT_EQ(w.GetWaveHighestCompleted(), 12);
  EXPECT_TRUE(Ledger().HasResource(RT("RT_WaveHighestCompleted")));
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_WaveHighestCompleted"), 12);
  EXPECT_EQ(w.GetWaveHighestCompletedPerPrestige(), 12);
}

TEST_F(WaveCounters, CompletedMarkIsNeverBelowTheHighestWave) {
  WaveManager& w = Waves();
  w.SetWave(12, 0);
  // 5 lies under the highest wave, so the mark still reads 12, while 13 lies above it and is kept.
  w.SetWaveHighestCompleted(5);
  EXPECT_EQ(w.GetWaveHighestCompleted(), 12);
  w.SetWaveHighestCompleted(13);
  EXPECT_EQ(w.GetWaveHighestCompleted(), 13);
  // The per-prestige mark only moves up.
  w.SetWaveHighestCompletedPerPrestige(20);
  w.SetWaveHighestCompletedPerPrestige(15);
  EXPECT_EQ(w.GetWaveHighestCompletedPerPrestige(), 20);
}

TEST_F(WaveCounters, GoldRatesAndWaveDisplay) {
  WaveManager& w = Waves();
  w.SetWave(7, 0);
  EXPECT_EQ(w.CurrentGoldRate(), 40);
  // Pulls the per-prestige mark away from 7 so the two rates can be told apart. Both expected
  // values fit 5 x mark + 5: 7 gives 40 and 2 gives 15.
  SetAmount("RT_WaveHighestPerPrestige", 2);
  EXPECT_EQ(w.CurrentGoldRatePerPrestige(), 15);
  // 5 rounds per wave: wave 7 is round 1 of waves 6-10, 4 to go.
  EXPECT_EQ(w.FormatWaveDisplay("Wave {0} ({1} left)"), "Wave 7 (4 left)");
}

}  // namespace
}  // namespace ev::test
