#include <gtest/gtest.h>

#include "core/statistic_manager.h"
#include "run/run_fixture.h"
#include "run/wave_manager.h"

namespace ev::test {
namespace {

using Stats = StatisticManager::StatisticTypes;

class WaveCounters : public RunFixture {};

TEST_F(WaveCounters, FreshLedgerWithoutStartingWaveReadsZero) {
  Ledger().SaveWrapper.AvailableResources.clear();
  EXPECT_EQ(Waves().GetWaveCurrent(), 0);
  EXPECT_EQ(Waves().GetWaveHighest(), 0);
  EXPECT_EQ(Waves().GetWaveRound(), 0);
}

TEST_F(WaveCounters, SetWaveWithoutRoundLeavesHighestAndRound) {
  WaveManager& w = Waves();
  w.SetWave(10, 4);
  int waveEvents = 0, roundEvents = 0;
  Subscription a(WaveManager::OnWaveChanged(), [&] { ++waveEvents; });
  Subscription b(WaveManager::OnRoundChanged(), [&] { ++roundEvents; });
  w.SetWave(3, -1);
  EXPECT_EQ(w.GetWaveCurrent(), 3);
  EXPECT_EQ(w.GetWaveHighest(), 10);
  EXPECT_EQ(w.GetWaveHighestPerPrestige(), 10);
  EXPECT_EQ(w.GetWaveRound(), 4);
  EXPECT_EQ(waveEvents, 1);
  EXPECT_EQ(roundEvents, 0);
}

TEST_F(WaveCounters, IncreaseWaveSetsHighestStatisticButSetWaveDoesNot) {
  WaveManager& w = Waves();
  w.SetWave(9, 0);
  StatisticManager::SetStatistic(Stats::REACHED_WAVE, "highest", 9);
  const double allBefore = StatisticManager::GetStatistic(Stats::REACHED_WAVE, "all");
  w.IncreaseWave(false);
  EXPECT_EQ(w.GetWaveCurrent(), 10);
  EXPECT_EQ(w.GetWaveHighest(), 10);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_WAVE, "highest"), 10);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_WAVE, "all"), allBefore + 1);
  w.SetWave(11, 0);
  EXPECT_EQ(w.GetWaveHighest(), 11);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_WAVE, "highest"), 10);
}

TEST_F(WaveCounters, IncreaseWaveWithResetRoundClearsTheRound) {
  WaveManager& w = Waves();
  w.SetWave(2, 3);
  w.IncreaseWave(true);
  EXPECT_EQ(w.GetWaveRound(), 0);
  EXPECT_EQ(w.GetWaveCurrent(), 3);
}

TEST_F(WaveCounters, CompletedMarkOfAnOldSaveIsSeededFromTheHighestWave) {
  WaveManager& w = Waves();
  w.SetWave(12, 0);
  ASSERT_FALSE(Ledger().HasResource(RT("RT_WaveHighestCompleted")));
  EXPECT_EQ(w.GetWaveHighestCompleted(), 12);
  EXPECT_TRUE(Ledger().HasResource(RT("RT_WaveHighestCompleted")));
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::EARNED, "RT_WaveHighestCompleted"), 12);
  EXPECT_EQ(w.GetWaveHighestCompletedPerPrestige(), 12);
}

TEST_F(WaveCounters, CompletedMarkIsNeverBelowTheHighestWave) {
  WaveManager& w = Waves();
  w.SetWave(12, 0);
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
  w.SetWave(7, 7);
  EXPECT_EQ(w.CurrentGoldRate(), 40);
  SetAmount("RT_WaveHighestPerPrestige", 2);
  EXPECT_EQ(w.CurrentGoldRatePerPrestige(), 15);
  // 5 rounds per wave, round 7: 5 - (7 mod 5) = 3 left.
  EXPECT_EQ(w.FormatWaveDisplay("Wave {0} ({1} left)"), "Wave 7 (3 left)");
}

}  // namespace
}  // namespace ev::test
