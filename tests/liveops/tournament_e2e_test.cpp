// A whole tournament through the headless runner, as a player's script plays it, against the
// service on each store: the operator schedules it through title data, the game joins from
// its normal run in the second zone, plays waves, leaves early and rejoins, the tournament
// ends by advance_clock, the prizes are claimed once, and the normal run is back.
#include <gtest/gtest.h>

#include <fstream>

#include "liveops/tournament/tournament_rules.h"
#include "liveops/tournament_fixture.h"

namespace ev::test {
namespace {

class TournamentEndToEnd : public TournamentFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  // Runs the game headless with the script; returns its log and fills the report.
  std::string PlayHeadless(const nlohmann::json& script, double seconds, nlohmann::json& report) {
    std::ofstream(folder.Path() / "script.json") << script.dump(2);
    ChildProcess game;
    EXPECT_TRUE(game.Start({EMBERVAULT_GAME_EXE, "--headless", "--idle", "--seed", "3", "--game-seconds",
                            std::to_string(seconds), "--data-dir", (folder.Path() / "player").string(), "--backend",
                            backend.Url(), "--script", (folder.Path() / "script.json").string(), "--report",
                            (folder.Path() / "report.json").string()},
                           true));
    std::string log;
    while (auto line = game.ReadLine(300.0)) log += *line + "\n";
    game.Terminate();
    EXPECT_EQ(game.ExitCode(), 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    std::ifstream in(folder.Path() / "report.json");
    report = nlohmann::json::parse(in, nullptr, false);
    return log;
  }
  RedisProcess redis;
};

TEST_P(TournamentEndToEnd, ScheduleJoinPlayLeaveRejoinEndClaimAndTheNormalRunIsBack) {
  board = "e2e_waves";
  std::vector<std::string> storeArgs{"--simulate-players", "60", "--rival-seed", "5", "--leaderboard", board};
  if (GetParam() == "redis") {
    if (!redis.Start(EMBERVAULT_REDIS_SERVER)) GTEST_SKIP() << "redis-server is not installed";
    storeArgs.insert(storeArgs.end(), {"--store", "redis", "--redis", redis.Endpoint()});
  }
  StartBackend(storeArgs);
  // The headless clock starts at 2026-01-01T00:00Z: the tournament began an hour before and
  // lasts three hours.
  const int64_t gameStart = Ms(SimulatedWallClock::DefaultStart());
  nlohmann::json title = TitleData(0, 180, {{"max_players_active", "50"}});
  title["tournament_start"] = std::to_string(gameStart - 3'600'000);
  title["tournament_end"] = std::to_string(gameStart + 2 * 3'600'000);
  Operator("/v1/admin/title-data", {{"data", title}});

  nlohmann::json report;
  const std::string log = PlayHeadless(R"([
    {"at": 20, "zone": 1, "force": true},
    {"at": 150, "tournament": "join"},
    {"at": 330, "tournament": "leave"},
    {"at": 345, "tournament": "join"},
    {"at": 420, "advance_clock": 10800},
    {"at": 425, "tournament": "check"},
    {"at": 430, "tournament": "claim"},
    {"at": 440, "tournament": "claim"}
  ])"_json, 470, report);
  ASSERT_TRUE(report.is_object()) << log;
  const auto& prefs = report["prefs"];
  const auto& t = report["tournament"];

  EXPECT_NE(log.find("Script: tournament join done"), std::string::npos) << log;
  EXPECT_NE(log.find("Script: tournament left early"), std::string::npos);
  EXPECT_NE(log.find("Script: tournament prizes claimed"), std::string::npos);
  EXPECT_NE(log.find("Script: tournament claim refused (no reward to claim)"), std::string::npos);

  // The tournament run reached at least wave 2 before leaving early; the service has the best.
  const int tournamentHighest = prefs["tournament_WaveHighest"].get<int>();
  EXPECT_GE(tournamentHighest, 2);
  const nlohmann::json service = ServiceBest(prefs[TournamentManager::kDeviceIdKey].get<std::string>());
  ASSERT_TRUE(service.is_object());
  EXPECT_GE(service["entries"][0]["value"].get<int>(), tournamentHighest);
  EXPECT_EQ(service["place"], t["place"]);
  EXPECT_EQ(t["total_places"], 100);  // 61 on the board, and never fewer than 100 places
  EXPECT_EQ(t["definition"], 0);  // the title data names none: the first, the cup
  EXPECT_EQ(t["event"], "Cinder Cup");
  const std::vector<tournament::Rank> cup = {{1, {}}, {5, {}}, {10, {}}, {25, {}}, {50, {}}, {100, {}}};
  EXPECT_EQ(t["percentile"], tournament::PercentileFor(t["place"], 100, cup));

  // Claimed once; the tournament is over and nothing of it is left in play.
  EXPECT_EQ(t["claimed"], true);
  EXPECT_EQ(t["joined"], false);
  EXPECT_EQ(t["participating"], false);
  EXPECT_NE(t["status"], "EVENT_IN_PROCESS");
  EXPECT_EQ(t["leaderboard"], board);

  // The normal run: back in the second zone, at its wave or further.
  EXPECT_EQ(prefs["pre_tournament_zone"], 1);
  EXPECT_EQ(report["zone"]["index"], 1);
  EXPECT_GE(report["waves"]["highest"].get<int>(), prefs["pre_tournament_WaveHighest"].get<int>());
  EXPECT_GE(report["waves"]["current"].get<int>(), prefs["pre_tournament_WaveCurrent"].get<int>() - 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, TournamentEndToEnd, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ev::test
