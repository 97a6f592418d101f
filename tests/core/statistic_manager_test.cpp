/*
 * Checks counters kept under a type and a text key, from the first change to the stored record and
 * back. Adding or setting creates a missing counter, announces its type to listeners and returns
 * the value afterwards, while reading creates nothing. The counters are static state, loaded from
 * the "statistics" record on first use. A test of a new run therefore has to clear both
 * SaveManager and the counters held here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/helper.h"
#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/log.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using test::SceneFixture;
using SM = StatisticManager;
using T = StatisticManager::StatisticTypes;

class StatisticManagerTest : public SceneFixture {};

TEST_F(StatisticManagerTest, ReadingAnUnwrittenCounterGivesZeroAndCreatesNothing) {
  EXPECT_EQ(SM::GetStatistic(T::KILLED, "all"), 0.0);
  EXPECT_EQ(SM::GetStatistic(T::KILLED), 0.0);
  EXPECT_TRUE(SM::Wrapper().statistics.empty());
}

TEST_F(StatisticManagerTest, AddAndSetReturnTheValueAfterwards) {
  EXPECT_EQ(SM::AddStatistic(T::TAPS, "all", 1), 1.0);
  EXPECT_EQ(SM::AddStatistic(T::TAPS, "all", 2.5), 3.5);
  EXPECT_EQ(SM::SetStatistic(T::REACHED_WAVE, "highest", 12), 12.0);
  // Setting replaces the value even when the new one is lower; it does not keep the maximum.
  EXPECT_EQ(SM::SetStatistic(T::REACHED_WAVE, "highest", 9), 9.0);
  ASSERT_EQ(SM::Wrapper().statistics.size(), 2u);
  EXPECT_EQ(SM::Wrapper().statistics[0].ID, "all") << "kept in order of creation";
}

TEST_F(StatisticManagerTest, FrozenRecordingKeepsValuesAndNewKeysStayFrozenUntilSwitchedOn) {
  SM::AddStatistic(T::EARNED, "RT_SoftCurrency", 100);
  SM::SetAllowStatistics(false);
  // A frozen counter returns the value it kept, 100, and not the one passed in.
  EXPECT_EQ(SM::SetStatistic(T::EARNED, "RT_SoftCurrency", 5), 100.0);
  EXPECT_EQ(SM::AddStatistic(T::EARNED, "RT_SoftCurrency", 5), 100.0);
  // Setting or adding to a new key creates it at 0 and leaves recording frozen.
  EXPECT_EQ(SM::SetStatistic(T::EARNED, "RT_Gems", 7), 0.0);
  EXPECT_EQ(SM::AddStatistic(T::MINED, "all", 4), 0.0);
  EXPECT_FALSE(SM::AllowStatistics());
  SM::SetAllowStatistics(true);
  // 4 and not 8: the amount added while frozen was dropped, not saved up.
  EXPECT_EQ(SM::AddStatistic(T::MINED, "all", 4), 4.0);
  EXPECT_EQ(SM::AddStatistic(T::EARNED, "RT_SoftCurrency", 5), 105.0);
}

TEST_F(StatisticManagerTest, TheTypeTotalSumsEveryKey) {
  SM::AddStatistic(T::REACHED_ZONE, "all", 3);
  SM::SetStatistic(T::REACHED_ZONE, "max", 2);
  // Belongs to another type and has to stay out of the total, which is 3 + 2 = 5.
  SM::AddStatistic(T::REACHED_WAVE, "all", 100);
  EXPECT_EQ(SM::GetStatistic(T::REACHED_ZONE), 5.0);
}

TEST_F(StatisticManagerTest, ChangesAreAnnouncedEvenWhenFrozen) {
  std::vector<T> seen;
  Subscription s(SM::OnStatisticChanged(), [&](T t) { seen.push_back(t); });
  SM::AddStatistic(T::TAPS, "all", 1);
  SM::SetAllowStatistics(false);
  SM::SetStatistic(T::KILLED, "all", 1);
  EXPECT_EQ(seen, (std::vector<T>{T::TAPS, T::KILLED}));
}

TEST_F(StatisticManagerTest, AListenerThatAddsCountersDoesNotDisturbTheResult) {
  int n = 0;
  Subscription s(SM::OnStatisticChanged(), [&](T t) {
    // Adds a new counter while the outer AddStatistic is still running, so the list grows under it
    // and a reference held across the event could go stale. The test for TAPS also stops the
    // listener from answering its own RANDOM events without end.
    if (t == T::TAPS) SM::AddStatistic(T::RANDOM, "k" + std::to_string(n++), 1);
  });
  double last = 0;
  for (int i = 0; i < 50; ++i) last = SM::AddStatistic(T::TAPS, "all", 1);
  EXPECT_EQ(last, 50.0);
  EXPECT_EQ(SM::GetStatistic(T::RANDOM), 50.0);
}

TEST_F(StatisticManagerTest, NothingIsWrittenUntilAStatisticWasUsed) {
  // Nothing has used the counters yet, so they are not loaded and the save is skipped.
  SM::SaveStatistics();
  EXPECT_FALSE(SaveManager::HasSaveFile("statistics"));
  SM::AddStatistic(T::BOMBS_USED, "all", 2);
  SM::SaveStatistics();
  EXPECT_TRUE(SaveManager::HasSaveFile("statistics"));

  // Next run: loaded lazily from the stored record.
  SaveManager::ResetState();
  // Dropping the counters in memory makes the next read go to the stored record; otherwise it
  // would just return the value still held.
  SM::Unload();
  EXPECT_EQ(SM::GetStatistic(T::BOMBS_USED, "all"), 2.0);
  auto stored = nlohmann::json::parse(Helper::EncryptDecrypt(Prefs().GetString("save_statistics")));
  EXPECT_EQ(stored["statistics"][0]["ID"], "all");
  EXPECT_EQ(stored["AllowStatistics"], true);
}

TEST_F(StatisticManagerTest, ABadEntryIsLeftOutAloneAndTheOldTextKept) {
  // Entry 0 has a text as its value, entry 2 a type out of range, entry 3 a negative count.
  // Entries 1 and 4 are valid, the last because its type allows values below zero.
  const std::string text = R"({"statistics": [{"Type": 2, "ID": "all", "Value": "x"},
      {"Type": 9, "ID": "all", "Value": 4}, {"Type": 1e300, "ID": "all", "Value": 1},
      {"Type": 12, "ID": "all", "Value": -5}, {"Type": 7, "ID": "ST_TapSpeed", "Value": -0.25}],
      "AllowStatistics": true})";
  Prefs().SetString("save_statistics", Helper::EncryptDecrypt(text));
  LogCapture logs;
  EXPECT_EQ(SM::GetStatistic(T::KILLED, "all"), 0.0) << "the unreadable counter starts again";
  EXPECT_EQ(SM::GetStatistic(T::TAPS, "all"), 4.0) << "the others stay";
  EXPECT_EQ(SM::GetStatistic(T::BOMBS_USED, "all"), 0.0) << "a negative counter is held at zero";
  EXPECT_EQ(SM::GetStatistic(T::STAT_GAIN, "ST_TapSpeed"), -0.25) << "a stat gain may be below zero";
  EXPECT_FALSE(logs.Contains("statistics[4]"));
  EXPECT_TRUE(logs.Contains("Stored record statistics: field statistics[0].Value is a text, not a number"));
  // A number this large does not fit an int, so its range has to be tested before it is converted
  // to a type.
  EXPECT_TRUE(logs.Contains("field statistics[2].Type is 1.0000000000000001e+300, outside 0 .. 16"));
  // The copy is the complete original text, including the entries that were read well.
  EXPECT_EQ(Helper::EncryptDecrypt(Prefs().GetString("save_statistics_corrupt")), text);
}

TEST_F(StatisticManagerTest, TypeNamesRoundTrip) {
  // Covers the same range, 0 to 16, as the message for a bad type above. A type added at the end
  // needs both to grow.
  for (int i = 0; i <= 16; ++i) {
    T t{};
    ASSERT_TRUE(SM::TypeFromName(SM::TypeName(static_cast<T>(i)), t)) << i;
    EXPECT_EQ(static_cast<int>(t), i);
  }
  T t{};
  EXPECT_FALSE(SM::TypeFromName("NOPE", t));
  EXPECT_STREQ(SM::TypeName(T::OPENED_CHEST), "OPENED_CHEST");
}

}  // namespace
}  // namespace ev
