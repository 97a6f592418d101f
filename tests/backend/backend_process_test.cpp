// embervault-backend as a real process on loopback ports, spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/redis_cluster.h"

using nlohmann::json;

namespace {

// Starts the service executable as a child process, talks to it through an HTTP client and checks
// statuses, JSON bodies and, where the start must fail, the exit code. The fixture supplies the
// shared steps: a command line, a client for the process's port, a login whose ticket goes along
// as a bearer header, and operator writes that carry this key in a header of their own. The key
// must reach the service through the key file before the start, or those writes are refused.
// Database and key file live in the fixture's folder, so two processes started in one test with
// the same arguments share their data.
constexpr const char* kOperatorKey = "process-test-operator-key-42";

class BackendProcessTest : public ::testing::Test {
 protected:
  // The temporary stream is destroyed at the end of its statement, so the key file is flushed and
  // closed before a process can read it. Repeated calls in one test rewrite the same key and name
  // the same database.
  std::vector<std::string> SqliteArgs() {
    std::ofstream(folder.Path() / "key") << kOperatorKey << "\n";
    return {"--db", (folder.Path() / "b.sqlite").string(), "--operator-key-file", (folder.Path() / "key").string()};
  }
  // Each call makes a new client with its own connection. The timeouts (2 s to connect, 5 s to
  // read) turn a service that hangs into an empty result instead of a test that hangs.
  static std::unique_ptr<httplib::Client> ClientFor(const ev::test::BackendProcess& b) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", b.Port());
    c->set_connection_timeout(2, 0);
    c->set_read_timeout(5, 0);
    c->set_tcp_nodelay(true);
    return c;
  }
  // A request without a response gives a null value, and a body that is not JSON gives a discarded
  // one, since the parse is told not to throw.
  static json Body(const httplib::Result& r) { return r ? json::parse(r->body, nullptr, false) : json(); }
  static httplib::Headers Ticket(const std::string& t) { return {{"Authorization", "Bearer " + t}}; }
  static std::string Login(httplib::Client& c, const std::string& device) {
    auto r = c.Post("/v1/login", json{{"device_id", device}, {"create", true}}.dump(), "application/json");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so need a
    // void function.
    EXPECT_TRUE(r && r->status == 200);
    return Body(r).value("ticket", "");
  }
  static json ReadTitleData(httplib::Client& c, const std::string& ticket, const std::vector<std::string>& keys) {
    return Body(c.Post("/v1/title-data", Ticket(ticket), json{{"keys", keys}}.dump(), "application/json"))["data"];
  }
  // The ASSERTs end only this helper: after a failed write the calling test is marked failed but
  // still runs on.
  static void Operator(httplib::Client& c, const std::string& path, const json& body) {
    auto r = c.Put(path.c_str(), {{"X-Operator-Key", kOperatorKey}}, body.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
  }

  // gtest builds a new fixture for each test, so no database carries over from one test to the
  // next. As a member, the folder also outlives the processes declared inside a test body.
  ev::test::TempFolder folder;
};

TEST_F(BackendProcessTest, ServesOnLoopbackByDefault) {
  ev::test::BackendProcess b;
  ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, SqliteArgs()));
  EXPECT_EQ(b.Url().rfind("http://127.0.0.1:", 0), 0u) << b.Url();
  auto r = ClientFor(b)->Get("/v1/health");
  ASSERT_TRUE(r);
  EXPECT_EQ(Body(r), (json{{"ok", true}, {"store", "sqlite"}}));
}

TEST_F(BackendProcessTest, TenMegabyteBodiesAreRefusedAndTheServiceCarriesOn) {
  ev::test::BackendProcess b;
  ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, SqliteArgs()));
  auto c = ClientFor(b);
  const std::string ticket = Login(*c, "device-0001");
  // Well-formed JSON with a single key of 10,485,760 letters, so the refusal has to come from the
  // size and not from a parse error.
  const std::string huge = "{\"keys\":[\"" + std::string(10 * 1024 * 1024, 'a') + "\"]}";
  auto r = c->Post("/v1/title-data", Ticket(ticket), huge, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
  EXPECT_EQ(Body(r)["error"], "too_large");
  // A new client, so the check does not depend on what the refusal did to the first connection.
  auto after = ClientFor(b)->Post("/v1/title-data", Ticket(ticket), R"({"keys":[]})", "application/json");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST_F(BackendProcessTest, AThousandRequestsFromOnePlayerAreRateLimited) {
  ev::test::BackendProcess b;
  auto args = SqliteArgs();
  args.insert(args.end(), {"--rate-limit", "50", "--rate-window", "10"});
  ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, args));
  auto c = ClientFor(b);
  // One connection serves the whole loop instead of a thousand being opened in turn.
  c->set_keep_alive(true);
  const std::string ticket = Login(*c, "device-0001");
  int ok = 0, limited = 0;
  std::string retryAfter;
  for (int i = 0; i < 1000; ++i) {
    auto r = c->Post("/v1/title-data", Ticket(ticket), R"({"keys":[]})", "application/json");
    ASSERT_TRUE(r) << i;
    if (r->status == 200) ++ok;
    if (r->status == 429) {
      ++limited;
      retryAfter = r->get_header_value("Retry-After");
    }
  }
  // At most two windows' worth can pass, however the thousand straddle a window's end.
  EXPECT_LE(ok, 100);
  // Each reply is either 200 or 429. With at most 100 served, at least 900 were limited, so the
  // header checked next was read from a real refusal.
  EXPECT_EQ(ok + limited, 1000);
  EXPECT_FALSE(retryAfter.empty());
  // Another player is served meanwhile.
  auto other = c->Post("/v1/title-data", Ticket(Login(*c, "device-0002")), R"({"keys":[]})", "application/json");
  ASSERT_TRUE(other);
  // The second player uses the same client and address as the first, so the limit must be counted
  // by player to let this through.
  EXPECT_EQ(other->status, 200);
}

TEST_F(BackendProcessTest, KilledAndRestartedItKeepsTicketsAndScores) {
  ev::test::BackendProcess b;
  ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, SqliteArgs()));
  std::string ticket;
  {
    auto c = ClientFor(b);
    Operator(*c, "/v1/admin/leaderboards", {{"name", "waves"}, {"max_value", 100}});
    ticket = Login(*c, "device-0001");
    auto r = c->Post("/v1/statistics", Ticket(ticket), R"({"leaderboard":"waves","value":17})", "application/json");
    ASSERT_TRUE(r && r->status == 200);
  }
  // The port is noted while the process runs, so that the restart can ask for the same one.
  const int port = b.Port();
  b.Kill();
  // The failed request shows that nothing answers on the port any more before the second process
  // is given it.
  EXPECT_FALSE(ClientFor(b)->Get("/v1/health"));

  auto args = SqliteArgs();
  args.insert(args.end(), {"--port", std::to_string(port)});
  ev::test::BackendProcess again;
  ASSERT_TRUE(again.Start(EMBERVAULT_BACKEND_EXE, args));
  // The ticket was issued before the kill and there is no new login, so a 200 here means the
  // session itself was kept in the database.
  auto r = ClientFor(again)->Post("/v1/leaderboard/around", Ticket(ticket), R"({"leaderboard":"waves"})",
                                  "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Body(r)["place"], 1);
  EXPECT_EQ(Body(r)["entries"][0]["value"], 17);
}

TEST_F(BackendProcessTest, SimulatedRivalsFillTheScheduledTournament) {
  ev::test::BackendProcess b;
  auto args = SqliteArgs();
  args.insert(args.end(), {"--simulate-players", "300", "--schedule-tournament", "30", "--rival-interval", "0"});
  ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, args));
  auto c = ClientFor(b);
  const std::string ticket = Login(*c, "device-0001");
  json title = ReadTitleData(*c, ticket, {"leaderboard_id", "tournament_start", "tournament_end", "max_players_active"});
  ASSERT_EQ(title["leaderboard_id"], "tournament_waves");
  // Times are milliseconds held as strings, hence the stoll: 30 minutes are 30 x 60,000 =
  // 1,800,000.
  EXPECT_EQ(std::stoll(title["tournament_end"].get<std::string>()) - std::stoll(title["tournament_start"].get<std::string>()),
            30 * 60'000);
  // 300 rivals and the one player logged in above, already counted before any score of theirs is
  // sent.
  EXPECT_EQ(title["max_players_active"], "301");
  // The score puts the player on the board, which brings its count from 300 to 301. With a value
  // of only 1, at least one rival must rank higher.
  c->Post("/v1/statistics", Ticket(ticket), R"({"leaderboard":"tournament_waves","value":1})", "application/json");
  json around = Body(c->Post("/v1/leaderboard/around", Ticket(ticket), R"({"leaderboard":"tournament_waves"})",
                             "application/json"));
  EXPECT_EQ(around["player_count"], 301);
  EXPECT_GT(around["place"].get<int>(), 1);
}

// A repeating schedule: the first tournament ends five seconds after the start and the running
// service announces the next at once: the other definition, its own board with the rivals on
// it, a start a cooldown after the first's end.
TEST_F(BackendProcessTest, ARepeatingScheduleAnnouncesTheNextTournamentAsOneEnds) {
  ev::test::BackendProcess b;
  auto args = SqliteArgs();
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The start lies 59 minutes 55 seconds in the past, so a tournament of 60 minutes ends 5 seconds
  // after this moment.
  const int64_t firstStart = now - 60 * 60'000LL + 5'000;
  args.insert(args.end(), {"--schedule-tournament", "60", "--schedule-start", std::to_string(firstStart), "--cooldown",
                           "5", "--repeat", "--simulate-players", "50", "--rival-interval", "0"});
  ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, args));
  auto c = ClientFor(b);
  const std::string ticket = Login(*c, "device-0001");
  const std::vector<std::string> keys{"leaderboard_id", "tournament_start", "tournament_definition"};
  json title = ReadTitleData(*c, ticket, keys);
  // On a slow machine the first tournament may already have ended by the first read.
  if (title["tournament_definition"] == "0") {
    EXPECT_EQ(title["leaderboard_id"], "tournament_waves");
  }
  // Polls for about 30 seconds at most (300 x 100 ms plus the requests) and stops as soon as the
  // definition changes.
  for (int i = 0; i < 300 && title["tournament_definition"] == "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    title = ReadTitleData(*c, ticket, keys);
  }
  EXPECT_EQ(title["tournament_definition"], "1");
  EXPECT_EQ(title["leaderboard_id"], "tournament_waves_2");
  // 60 minutes of play and 5 of cooldown, counted from the first start and not from the moment the
  // service noticed the end.
  EXPECT_EQ(std::stoll(title["tournament_start"].get<std::string>()), firstStart + 65 * 60'000LL);
  json around = Body(c->Post("/v1/leaderboard/around", Ticket(ticket), R"({"leaderboard":"tournament_waves_2"})",
                             "application/json"));
  // 50 and not 51: this player has logged in but sent no score, so only the rivals are on the new
  // board.
  EXPECT_EQ(around["player_count"], 50);
}

// Plain Redis and a Redis Cluster (its seeds given, the store implied by the flag).
TEST_F(BackendProcessTest, TwoProcessesShareOneRedisOrOneCluster) {
  ev::test::RedisProcess redis;
  if (!redis.Start(EMBERVAULT_REDIS_SERVER)) GTEST_SKIP() << "redis-server is not installed";
  ev::test::RedisCluster cluster;
  ASSERT_TRUE(cluster.Start(EMBERVAULT_REDIS_SERVER));
  // Written by hand because SqliteArgs would also name a SQLite database.
  std::ofstream(folder.Path() / "key") << kOperatorKey << "\n";
  const std::string keyFile = (folder.Path() / "key").string();
  struct Case {
    const char* store;
    std::vector<std::string> args;
  } cases[] = {
      {"redis", {"--store", "redis", "--redis", redis.Endpoint(), "--operator-key-file", keyFile}},
      {"redis-cluster", {"--redis", cluster.Seeds(), "--redis-cluster", "--operator-key-file", keyFile}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    ev::test::BackendProcess a, b;
    ASSERT_TRUE(a.Start(EMBERVAULT_BACKEND_EXE, c.args));
    ASSERT_TRUE(b.Start(EMBERVAULT_BACKEND_EXE, c.args));
    auto ca = ClientFor(a), cb = ClientFor(b);
    EXPECT_EQ(Body(cb->Get("/v1/health"))["store"], c.store);
    // Defined through the first process only; the second accepts a score for it below, so the
    // definition is shared too.
    Operator(*ca, "/v1/admin/leaderboards", {{"name", "waves"}, {"max_value", 100}});
    // A ticket from one process is good on the other; scores land on one board.
    const std::string t1 = Login(*ca, "device-0001"), t2 = Login(*cb, "device-0002");
    ASSERT_EQ(cb->Post("/v1/statistics", Ticket(t1), R"({"leaderboard":"waves","value":9})", "application/json")->status, 200);
    ASSERT_EQ(ca->Post("/v1/statistics", Ticket(t2), R"({"leaderboard":"waves","value":12})", "application/json")->status, 200);
    json around = Body(ca->Post("/v1/leaderboard/around", Ticket(t1), R"({"leaderboard":"waves"})", "application/json"));
    // 12 beats 9, so the first player is second of two.
    EXPECT_EQ(around["place"], 2);
    EXPECT_EQ(around["player_count"], 2);
  }
}

// A server that is no cluster, and a cluster flag with the SQLite store: the start stops.
TEST_F(BackendProcessTest, AClusterFlagOnAPlainServerOrWithSqliteStopsTheStart) {
  ev::test::RedisProcess redis;
  if (!redis.Start(EMBERVAULT_REDIS_SERVER)) GTEST_SKIP() << "redis-server is not installed";
  // A cluster flag that the server cannot honour exits with 1, one that contradicts the chosen
  // store with 2.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"--redis", redis.Endpoint(), "--redis-cluster"}, 1},
      {{"--store", "sqlite", "--redis", redis.Endpoint(), "--redis-cluster"}, 2},
  };
  for (const Case& c : cases) {
    ev::test::ChildProcess p;
    std::vector<std::string> argv{EMBERVAULT_BACKEND_EXE, "--port", "0"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ASSERT_TRUE(p.Start(argv));
    EXPECT_FALSE(p.ReadLine(10.0));  // it never says it listens
    p.Terminate();
    EXPECT_EQ(p.ExitCode(), c.exitCode) << c.args.back();
  }
}

TEST_F(BackendProcessTest, AnUnreachableRedisStopsTheStartWithAClearMessage) {
  ev::test::ChildProcess p;
  // A free port has no listener, so the connection fails at once; the exit code is the same 1 as
  // for a server that is no cluster.
  ASSERT_TRUE(p.Start({EMBERVAULT_BACKEND_EXE, "--store", "redis", "--redis",
                       "127.0.0.1:" + std::to_string(ev::test::FreeLoopbackPort()), "--port", "0"}));
  EXPECT_FALSE(p.ReadLine(10.0));  // it never says it listens
  p.Terminate();
  EXPECT_EQ(p.ExitCode(), 1);
}

}  // namespace
