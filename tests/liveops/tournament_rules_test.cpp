/*
 * Checks the tournament rule functions with tables of inputs and expected results, without a scene
 * or a running clock. Times are offsets from one simulated start, so the outcome does not depend
 * on when the tests run. The band tests share a helper that builds ranks from bare percentiles,
 * while the date tests pass start and end by reference and look at how they were changed.
 */
#include <gtest/gtest.h>

#include "liveops/tournament/tournament_rules.h"

namespace ev::tournament {
namespace {

std::vector<Rank> Bands(std::initializer_list<int> percentiles) {
  std::vector<Rank> out;
  for (int p : percentiles) out.push_back(Rank{p, {}});
  return out;
}

TEST(TournamentRules, TotalPlacesIsAtLeastAHundredAndTheOwnPlace) {
  struct Case {
    int maxPlaces, place, total;
  } cases[] = {{0, -1, 100}, {40, 12, 100}, {500, 37, 500}, {500, 640, 640}};
  // The total is the largest of 100, maxPlaces and the own place: 500 with place 640 gives 640, so
  // a place is never beyond the total.
  for (const auto& c : cases) EXPECT_EQ(TotalPlaces(c.maxPlaces, c.place), c.total) << c.maxPlaces << " " << c.place;
}

TEST(TournamentRules, PercentileBandsInWholeNumbers) {
  const auto bands = Bands({1, 5, 10, 25, 50, 100});
  struct Case {
    int place, total, band;
  } cases[] = {
      {37, 500, 10},   // 7.4 %
      {10, 100, 10},   // exactly on the boundary: the band it names
      {11, 100, 25},
      {1, 100, 1},
      {1, 1000, 1},
      {5, 100, 5},
      {6, 100, 10},
      {100, 100, 100},
      {999, 1000, 100},
  };
  // The first band that is not exceeded wins: 999 of 1000 is 99.9 %, past 50, so it falls in 100.
  for (const auto& c : cases) EXPECT_EQ(PercentileFor(c.place, c.total, bands), c.band) << c.place << "/" << c.total;
  // No band reaches the place: 100.
  EXPECT_EQ(PercentileFor(90, 100, Bands({10, 50})), 100);
}

TEST(TournamentRules, BandTextsAndTheRankThatPays) {
  const auto bands = Bands({1, 5, 10, 25, 50, 100});
  EXPECT_EQ(BandText(bands, 0), "Top 1%");
  EXPECT_EQ(BandText(bands, 2), "6-10%");
  EXPECT_EQ(BandText(bands, 5), "51-100%");
  // Six bands end at index 5. Index -1 is the "no rank" answer of RankIndexFor, so it too must
  // give an empty text.
  EXPECT_EQ(BandText(bands, 6), "");
  EXPECT_EQ(BandText(bands, -1), "");
  EXPECT_EQ(RankIndexFor(10, bands), 2);
  // The argument is a percentile, not a place: 7 lies above 5 and so belongs to the 10 band at
  // index 2.
  EXPECT_EQ(RankIndexFor(7, bands), 2);
  EXPECT_EQ(RankIndexFor(100, bands), 5);
  EXPECT_EQ(RankIndexFor(100, Bands({10, 50})), -1);
}

TEST(TournamentRules, DateCorrectionOneRulePerCall) {
  const UtcTime t0 = SimulatedWallClock::DefaultStart();
  auto at = [&](int minutes) { return t0 + std::chrono::minutes(minutes); };
  struct Case {
    const char* what;
    int start, end, now;
    int wantStart, wantEnd;
  } cases[] = {
      {"end before start: end = start + length", 100, 50, 0, 100, 160},
      {"both past: start = end + cooldown", -200, -100, 0, -100 + 1440, -100},
      {"now at the end counts as past", -60, 0, 0, 1440, 0},
      {"running: unchanged", -10, 50, 0, -10, 50},
      {"ahead: unchanged", 10, 50, 0, 10, 50},
  };
  for (const auto& c : cases) {
    UtcTime s = at(c.start), e = at(c.end);
    CorrectDates(s, e, at(c.now), 60, 1440);
    EXPECT_EQ(s, at(c.wantStart)) << c.what;
    EXPECT_EQ(e, at(c.wantEnd)) << c.what;
  }
  // After the move the end lies before the start: the next call repairs it.
  UtcTime s = at(-200), e = at(-100);
  // The first call moves the start to -100 + 1440 = 1340; the second finds the end before it and
  // sets 1400.
  CorrectDates(s, e, at(0), 60, 1440);
  CorrectDates(s, e, at(0), 60, 1440);
  EXPECT_EQ(e, s + std::chrono::minutes(60));
}

TEST(TournamentRules, TheWindowHasItsStartAndNotItsEnd) {
  const UtcTime s = SimulatedWallClock::DefaultStart(), e = s + std::chrono::minutes(10);
  EXPECT_FALSE(WindowOpen(s, e, s - std::chrono::milliseconds(1)));
  EXPECT_TRUE(WindowOpen(s, e, s));
  EXPECT_TRUE(WindowOpen(s, e, e - std::chrono::milliseconds(1)));
  EXPECT_FALSE(WindowOpen(s, e, e));
}

TEST(TournamentRules, TitleDataTextIsReadStrictly) {
  EXPECT_EQ(ParseUnixMillis("1767225600000"), UtcTime(std::chrono::milliseconds(1767225600000LL)));
  for (const char* bad : {"", "-5", "12a", "1.5e12", "99999999999999999999", " 1"})
    EXPECT_FALSE(ParseUnixMillis(bad)) << bad;
  EXPECT_EQ(ParseInt("300"), 300);
  EXPECT_EQ(ParseInt("-2"), -2);
  // 4000000000 is all digits but does not fit a signed 32-bit int, so overflow is refused like bad
  // text.
  for (const char* bad : {"", "3x", "4000000000", "1.0"}) EXPECT_FALSE(ParseInt(bad)) << bad;
  EXPECT_EQ(ParseBool("TRUE"), true);
  EXPECT_EQ(ParseBool("0"), false);
  EXPECT_FALSE(ParseBool("yes"));
}

}  // namespace
}  // namespace ev::tournament
