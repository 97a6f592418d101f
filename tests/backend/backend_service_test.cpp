// The service's rules on a SQLite store with a clock the test moves.
#include <gtest/gtest.h>

#include "backend/backend_service.h"
#include "backend/sqlite_store.h"
#include "backend/ticket.h"
#include "support/child_process.h"

using namespace ev::backend;
using nlohmann::json;

namespace {

// Drives the backend service in-process by handing request structs to Handle and checking the
// status, the error code and the body of the answer. SetUp opens a SQLite store with one board,
// "waves", whose highest allowed value is 500, and Configure builds the service on it. The service
// reads its time from the fixture's now, so tests reach ticket expiry and the end of a rate window
// by adding milliseconds instead of waiting. Login and Post both go through Call, and the ticket
// from Login is what the player calls need.
constexpr const char* kOperatorKey = "test-operator-key-0123456789";

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<SqliteStore>(folder.Path() / "b.sqlite", 2);
    store->DefineLeaderboard("waves", 500);
    // Limits far above the number of calls a test here makes, so that rate limiting stays out of
    // the way until a test calls Configure with small ones.
    Configure(1000, 1000);
  }
  // Replaces the service but keeps the store, so boards and accounts already there remain. Tickets
  // last 60 seconds and a rate window 10, and the expiry and retry checks below are worked out
  // from these two.
  void Configure(int rateLimit, int loginRateLimit) {
    ServiceConfig c;
    c.ticketSeconds = 60;
    c.rateLimit = rateLimit;
    c.rateWindowSeconds = 10;
    c.loginRateLimit = loginRateLimit;
    c.operatorKey = kOperatorKey;
    // Reads the member at each call, so moving now takes effect on the running service without
    // building it again.
    c.nowMs = [this] { return now; };
    service = std::make_unique<BackendService>(*store, c);
  }
  ServiceAnswer Call(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& ticket = "", const std::string& opKey = "", const std::string& from = "10.0.0.1") {
    // The fields are filled by position, and their order differs from this function's parameters:
    // the sender's address comes before the authorization. An empty ticket gives an empty header
    // value, not a bare "Bearer ".
    return service->Handle({method, path, body, from, ticket.empty() ? "" : "Bearer " + ticket, opKey});
  }
  ServiceAnswer Post(const std::string& path, const json& body, const std::string& ticket) {
    return Call("POST", path, body.dump(), ticket);
  }
  // Logs a device in and returns its ticket.
  std::string Login(const std::string& device, const std::string& from = "10.0.0.1") {
    // Sets create, so the first login of a device opens its account and later ones return to it.
    ServiceAnswer a = Call("POST", "/v1/login", json{{"device_id", device}, {"create", true}}.dump(), "", "", from);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body.value("ticket", "");
  }

  // Milliseconds since the epoch. The value is a whole multiple of the 10-second rate window.
  int64_t now = 1'800'000'000'000;
  ev::test::TempFolder folder;
  std::unique_ptr<SqliteStore> store;
  // Declared last and so destroyed first: the service works on the store, and the store has its
  // file in the folder, so the three have to go in this order.
  std::unique_ptr<BackendService> service;
};

TEST_F(ServiceTest, LoginGivesAPlayerIdAndAFreshStrongTicketEachTime) {
  ServiceAnswer a = Call("POST", "/v1/login", R"({"device_id":"device-0001","create":true})");
  ASSERT_EQ(a.status, 200);
  // No create this time: the account exists from the call before, so a plain login is enough and
  // must lead to the same player.
  ServiceAnswer b = Call("POST", "/v1/login", R"({"device_id":"device-0001"})");
  ASSERT_EQ(b.status, 200);
  EXPECT_EQ(a.body["player_id"], b.body["player_id"]);
  EXPECT_NE(a.body["ticket"], b.body["ticket"]);
  EXPECT_TRUE(LooksLikeTicket(a.body["ticket"]));  // 256 bits
  // In seconds, and equal to the ticketSeconds that Configure sets.
  EXPECT_EQ(a.body["expires_in"], 60);
  // The ticket itself is nowhere in the store, only its hash.
  EXPECT_FALSE(store->FindSession(a.body["ticket"]));
  // Sessions are looked up by the SHA-256 of the ticket in hex, so a lookup with the ticket as
  // issued finds nothing.
  EXPECT_TRUE(store->FindSession(Sha256Hex(a.body["ticket"])));
}

TEST_F(ServiceTest, LoginRefusesBadDevicesAndUnaskedCreation) {
  // The cases run in order against one store. "device-0002" is first refused for a create that is
  // not a boolean and at the end for having no account, which shows that the refused request did
  // not create one.
  struct Case {
    const char* body;
    int status;
    const char* error;
  } cases[] = {
      {R"({"device_id":"short"})", 400, "bad_request"},
      {R"({"device_id":"has spaces in it"})", 400, "bad_request"},
      {R"({"device_id":"'; DROP TABLE players; --"})", 400, "bad_request"},
      {R"({"device_id":12345678})", 400, "bad_request"},
      {R"({"device_id":"device-0002","create":"yes"})", 400, "bad_request"},
      {R"({})", 400, "bad_request"},
      {R"({"device_id":"device-0002"})", 404, "no_account"},
  };
  for (const auto& c : cases) {
    ServiceAnswer a = Call("POST", "/v1/login", c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_EQ(a.body["error"], c.error) << c.body;
  }
}

TEST_F(ServiceTest, TicketsAreCheckedOnEveryCall) {
  const std::string ticket = Login("device-0001");
  const json read{{"keys", json::array({"a"})}};
  // Has the right form but was never stored, so it gets past a check of the format and has to fail
  // at the session lookup.
  const std::string forged = NewTicket();
  // Another scheme such as Basic counts as no ticket at all, while a Bearer value that is cut
  // short or unknown counts as a bad one.
  struct Case {
    std::string authorization;
    int status;
    const char* error;
  } cases[] = {
      {"", 401, "no_ticket"},
      {"Basic " + ticket, 401, "no_ticket"},
      {"Bearer " + ticket.substr(0, 40), 401, "bad_ticket"},
      {"Bearer " + forged, 401, "bad_ticket"},
      {"Bearer " + ticket, 200, ""},
  };
  for (const auto& c : cases) {
    // Calls Handle directly because Call would put "Bearer " in front of each value, and these
    // cases need full control of the header.
    ServiceAnswer a = service->Handle({"POST", "/v1/title-data", read.dump(), "10.0.0.1", c.authorization, ""});
    EXPECT_EQ(a.status, c.status) << c.authorization;
    if (c.status != 200) {
      EXPECT_EQ(a.body["error"], c.error) << c.authorization;
    }
  }
  // The clock has not moved since the login, so this is exactly 60 × 1000 ms after the ticket was
  // issued. The end of its lifetime is exclusive: at that instant it is already refused.
  now += 60'000;  // the ticket's last millisecond is gone
  ServiceAnswer expired = Post("/v1/title-data", read, ticket);
  EXPECT_EQ(expired.status, 401);
  // A code of its own, apart from bad_ticket, lets a client tell that logging in again will help,
  // as the next check does.
  EXPECT_EQ(expired.body["error"], "ticket_expired");
  EXPECT_EQ(Post("/v1/title-data", read, Login("device-0001")).status, 200);
}

TEST_F(ServiceTest, BadBodiesGetAClearRefusal) {
  const std::string ticket = Login("device-0001");
  // A wrong type or form gets 400, while a whole number outside the board's range gets 422: "12"
  // and 12.5 against -1 and 501. A board name with spaces is malformed, one that merely does not
  // exist is a 404. The largest unsigned 64-bit number must be refused like 501 and not slip
  // through a conversion. The 20,000 spaces are not valid JSON either, so their 413 shows that
  // size is checked before parsing.
  struct Case {
    std::string path, body;
    int status;
    const char* error;
  } cases[] = {
      {"/v1/statistics", "{not json", 400, "bad_json"},
      {"/v1/statistics", "[1,2]", 400, "bad_request"},
      {"/v1/statistics", R"({"leaderboard":"waves"})", 400, "bad_request"},
      {"/v1/statistics", R"({"leaderboard":"waves","value":"12"})", 400, "bad_request"},
      {"/v1/statistics", R"({"leaderboard":"waves","value":12.5})", 400, "bad_request"},
      {"/v1/statistics", R"({"leaderboard":7,"value":12})", 400, "bad_request"},
      {"/v1/statistics", R"({"leaderboard":"no such board","value":12})", 400, "bad_request"},
      {"/v1/statistics", R"({"leaderboard":"nosuchboard","value":12})", 404, "unknown_leaderboard"},
      {"/v1/statistics", R"({"leaderboard":"waves","value":-1})", 422, "implausible"},
      {"/v1/statistics", R"({"leaderboard":"waves","value":501})", 422, "implausible"},
      {"/v1/statistics", R"({"leaderboard":"waves","value":18446744073709551615})", 422, "implausible"},
      {"/v1/leaderboard/around", R"({"leaderboard":"nosuchboard"})", 404, "unknown_leaderboard"},
      {"/v1/leaderboard/around", R"({"leaderboard":"waves","radius":26})", 400, "bad_request"},
      {"/v1/title-data", R"({"keys":"a"})", 400, "bad_request"},
      {"/v1/title-data", R"({"keys":["ok","not ok"]})", 400, "bad_request"},
      {"/v1/nothing", "{}", 404, "not_found"},
      {"/v1/statistics", std::string(20000, ' '), 413, "too_large"},
  };
  for (const auto& c : cases) {
    ServiceAnswer a = Call("POST", c.path, c.body, ticket);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body.substr(0, 60);
    EXPECT_EQ(a.body["error"], c.error) << c.path << " " << c.body.substr(0, 60);
    EXPECT_TRUE(a.body["message"].is_string());
  }
  // The path exists but not for GET, so the answer is 405 and not the 404 of an unknown path.
  EXPECT_EQ(Call("GET", "/v1/statistics", "", ticket).status, 405);
}

TEST_F(ServiceTest, ScoresKeepTheBestAndTheLeaderboardPlacesThePlayer) {
  const std::string me = Login("device-0001"), rival = Login("device-0002");
  ASSERT_EQ(Post("/v1/statistics", {{"leaderboard", "waves"}, {"value", 30}}, rival).status, 200);
  ServiceAnswer first = Post("/v1/statistics", {{"leaderboard", "waves"}, {"value", 20}}, me);
  EXPECT_EQ(first.body, (json{{"best", 20}, {"updated", true}}));
  ServiceAnswer lower = Post("/v1/statistics", {{"leaderboard", "waves"}, {"value", 12}}, me);
  // A lower score is no error: the call succeeds, reports the 20 that stands and says that nothing
  // was updated.
  EXPECT_EQ(lower.body, (json{{"best", 20}, {"updated", false}}));

  ServiceAnswer around = Post("/v1/leaderboard/around", {{"leaderboard", "waves"}}, me);
  ASSERT_EQ(around.status, 200);
  EXPECT_EQ(around.body["place"], 2);
  EXPECT_EQ(around.body["player_count"], 2);
  ASSERT_EQ(around.body["entries"].size(), 2u);
  // Positions in the entries count from 0 while place counts from 1, so the same player is at
  // position 1 and in place 2.
  EXPECT_EQ(around.body["entries"][1]["position"], 1);
  EXPECT_EQ(around.body["entries"][1]["value"], 20);

  const std::string newcomer = Login("device-0003");
  ServiceAnswer none = Post("/v1/leaderboard/around", {{"leaderboard", "waves"}, {"radius", 0}}, newcomer);
  // A player without a score has no place, which is given as null and not as 0 or as a place after
  // the last.
  EXPECT_TRUE(none.body["place"].is_null());
  EXPECT_EQ(none.body["entries"].size(), 1u);  // the top of the board
}

TEST_F(ServiceTest, EachPlayerIsRateLimitedInFixedWindows) {
  // A login limit of 0 does not mean that no login is allowed: both logins on the next line
  // succeed.
  Configure(5, 0);
  const std::string a = Login("device-0001"), b = Login("device-0002");
  const json read{{"keys", json::array()}};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Post("/v1/title-data", read, a).status, 200) << i;
  now += 3000;
  // The sixth call by this player in one window, where five are allowed.
  ServiceAnswer limited = Post("/v1/title-data", read, a);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.body["error"], "rate_limited");
  // The window lasts 10 seconds and 3 have passed, so 7 remain.
  EXPECT_EQ(limited.retryAfterSeconds, 7);
  EXPECT_EQ(Post("/v1/title-data", read, b).status, 200);  // another player is not held back
  // 3000 + 7000 ms is exactly one window, so waiting just as long as the answer said is enough for
  // the next call to pass.
  now += 7000;
  EXPECT_EQ(Post("/v1/title-data", read, a).status, 200);
}

TEST_F(ServiceTest, LoginsAreRateLimitedPerAddress) {
  Configure(5, 3);
  // Three different devices use up the limit of one address, so logins are counted by where they
  // come from and not by device.
  for (int i = 0; i < 3; ++i) Login("device-000" + std::to_string(i), "10.0.0.9");
  ServiceAnswer a = Call("POST", "/v1/login", R"({"device_id":"device-0009","create":true})", "", "", "10.0.0.9");
  EXPECT_EQ(a.status, 429);
  // The same body passes from another address, so the refusal was tied neither to the device nor
  // to the request.
  EXPECT_EQ(Call("POST", "/v1/login", R"({"device_id":"device-0009","create":true})", "", "", "10.0.0.8").status, 200);
}

TEST_F(ServiceTest, OnlyTheOperatorWritesTitleDataAndBoards) {
  const std::string player = Login("device-0001");
  // A null value is accepted in a write and leaves the key without an entry: the read further down
  // asks for both keys and gets only the first.
  const std::string write = R"({"data":{"tournament_start":"1800000000000","old_key":null}})";
  EXPECT_EQ(Call("PUT", "/v1/admin/title-data", write).status, 403);
  EXPECT_EQ(Call("PUT", "/v1/admin/title-data", write, player).status, 403);
  // Same length as the real key and different only in the last character, so a comparison that
  // stops early or looks only at the length would let it through.
  EXPECT_EQ(Call("PUT", "/v1/admin/title-data", write, "", "test-operator-key-012345678X").status, 403);
  EXPECT_EQ(Call("PUT", "/v1/admin/title-data", write, "", kOperatorKey).status, 200);
  ServiceAnswer read = Post("/v1/title-data", {{"keys", {"tournament_start", "old_key"}}}, player);
  EXPECT_EQ(read.body["data"], (json{{"tournament_start", "1800000000000"}}));

  // Both ends of the allowed maximum are tried: 0 is too low and 1,000,001 too high. The last body
  // belongs to the title data call and is refused here for lacking the fields of a board.
  struct Case {
    const char* body;
    int status;
  } boards[] = {{R"({"name":"season2","max_value":100})", 200},
                {R"({"name":"season3","max_value":0})", 400},
                {R"({"name":"season3","max_value":1000001})", 400},
                {R"({"name":"bad name","max_value":10})", 400},
                {R"({"data":{"k":5}})", 400}};
  for (const auto& c : boards)
    EXPECT_EQ(Call("PUT", "/v1/admin/leaderboards", c.body, "", kOperatorKey).status, c.status) << c.body;
  // Title data values have to be strings, so the number 5 is refused.
  EXPECT_EQ(Call("PUT", "/v1/admin/title-data", R"({"data":{"k":5}})", "", kOperatorKey).status, 400);
  // Read from the store itself, so the accepted definition is known to have been kept and not just
  // answered with 200.
  EXPECT_EQ(store->LeaderboardMaxValue("season2"), 100);
}

TEST_F(ServiceTest, WithoutAConfiguredKeyNobodyIsAnOperator) {
  ServiceConfig c;
  c.nowMs = [this] { return now; };
  // A second service on the same store, with no operator key set in its config. Operator calls are
  // then off altogether, and the message says so instead of blaming the key that was sent.
  BackendService closed(*store, c);
  ServiceAnswer a = closed.Handle({"PUT", "/v1/admin/title-data", R"({"data":{}})", "10.0.0.1", "", ""});
  EXPECT_EQ(a.status, 403);
  EXPECT_EQ(a.body["message"], "operator calls are not enabled");
}

}  // namespace
