// The title data a scheduled tournament writes and the rotation of tournaments one after another.
#include <gtest/gtest.h>

#include "backend/tournament_schedule.h"

namespace ev::backend {
namespace {

TEST(TournamentSchedule, TheTitleDataNamesTheDefinition) {
  TournamentSchedule s;
  s.definition = 1;
  s.startMs = 1000;
  s.endMs = 61000;
  const auto data = TitleDataFor(s);
  EXPECT_EQ(data.at("tournament_definition"), "1");
  EXPECT_EQ(data.at("tournament_start"), "1000");
  EXPECT_EQ(data.at("leaderboard_id"), "tournament_waves");
}

TEST(TournamentRotation, EachNextTournamentFollowsTheCooldownWithTheNextDefinitionOnItsOwnBoard) {
  TournamentRotation r;
  r.first.startMs = 10'000'000;
  r.first.lengthMinutes = 60;
  r.first.cooldownMinutes = 15;
  r.first.definition = 1;
  r.definitions = 2;
  const int64_t minute = 60'000;
  struct Case {
    int64_t n;
    int64_t start;
    int definition;
    const char* board;
  };
  const Case cases[] = {
      {0, r.first.startMs, 1, "tournament_waves"},
      {1, r.first.startMs + 75 * minute, 0, "tournament_waves_2"},
      {2, r.first.startMs + 150 * minute, 1, "tournament_waves_3"},
      {5, r.first.startMs + 375 * minute, 0, "tournament_waves_6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const TournamentSchedule s = r.Nth(c.n);
    EXPECT_EQ(s.startMs, c.start);
    EXPECT_EQ(s.endMs, c.start + 60 * minute);
    EXPECT_EQ(s.definition, c.definition);
    EXPECT_EQ(s.leaderboard, c.board);
  }
}

TEST(TournamentRotation, TheNextIsAnnouncedTheMomentTheLastOneEnds) {
  TournamentRotation r;
  r.first.startMs = 0;
  r.first.lengthMinutes = 60;
  r.first.cooldownMinutes = 15;
  const int64_t minute = 60'000;
  const std::pair<int64_t, int64_t> cases[] = {
      {-5 * minute, 0},        // before the first starts
      {60 * minute - 1, 0},    // the first still runs
      {60 * minute, 1},        // the first has ended: the second is announced (it starts at 75)
      {135 * minute - 1, 1},   // the second still runs
      {135 * minute, 2},
      {1000 * minute, 13},     // index 12 ended at 960 (12 x 75 + 60); index 13 starts at 975
  };
  for (auto [now, index] : cases) EXPECT_EQ(r.IndexAt(now), index) << now;
  // A rotation without a pause does not divide by nothing.
  r.first.cooldownMinutes = 0;
  r.first.lengthMinutes = 0;
  EXPECT_GE(r.IndexAt(10), 1);
}

}  // namespace
}  // namespace ev::backend
