// One contract, both stores: every case runs on SQLite and, when redis-server is installed,
// on a Redis started for this suite on its own port.
#include <gtest/gtest.h>

#include <memory>

#include "backend/redis_store.h"
#include "backend/sqlite_store.h"
#include "support/child_process.h"

using namespace ev::backend;

namespace {

// Holds one set of expectations against two BackendStore implementations, with the parameter
// string deciding which one SetUp builds. A single Redis process, held by this pointer, starts
// before the first case of the suite and is deleted after the last, while each case gets its own
// folder and store. Cases pass wall times in themselves, so ranks and hit windows don't depend on
// the clock. The later SqliteStore and RedisStore tests build their own stores, since reopening,
// endpoint parsing and spreading over nodes concern one implementation only.
ev::test::RedisProcess* sharedRedis = nullptr;

class StoreContract : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    sharedRedis = new ev::test::RedisProcess();
    // A failed start leaves the pointer null, which SetUp reads as "skip the redis cases"; the
    // sqlite cases still run.
    if (!sharedRedis->Start(EMBERVAULT_REDIS_SERVER)) {
      delete sharedRedis;
      sharedRedis = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete sharedRedis;
    sharedRedis = nullptr;
  }
  void SetUp() override {
    // Static because gtest makes a new fixture object per case: a member would restart at 0 and
    // give every Redis case the prefix "case1", so they would see each other's players and scores.
    static int run = 0;
    if (GetParam() == "sqlite") {
      store = std::make_unique<SqliteStore>(folder.Path() / "b.sqlite", 4);
    } else {
      // Returns from SetUp with store still null; gtest then leaves out the test body, so nothing
      // dereferences it.
      if (!sharedRedis) GTEST_SKIP() << "redis-server is not installed";
      // A key prefix per case keeps cases apart on the one server.
      store = std::make_unique<RedisStore>(ParseRedisEndpoints(sharedRedis->Endpoint()), 4,
                                           "case" + std::to_string(++run));
    }
    store->DefineLeaderboard("waves", 1000);
  }
  std::string Player(const std::string& device) { return *store->FindOrCreatePlayer(device, "id-" + device, true); }

  // Declared before store and so destroyed after it: the SQLite store is gone before the folder
  // object that its file lives in.
  ev::test::TempFolder folder;
  std::unique_ptr<BackendStore> store;
};

constexpr int64_t kT0 = 1'800'000'000'000;  // a fixed wall time in ms

TEST_P(StoreContract, DeviceKeepsItsPlayerIdAndUnknownDevicesAreNotCreatedUnasked) {
  EXPECT_EQ(store->FindOrCreatePlayer("device-a", "first", true), "first");
  // The id passed in is only a proposal for a new device; a known one keeps "first".
  EXPECT_EQ(store->FindOrCreatePlayer("device-a", "second", true), "first");
  EXPECT_EQ(store->FindOrCreatePlayer("device-b", "third", false), std::nullopt);
  EXPECT_EQ(store->FindOrCreatePlayer("device-b", "third", true), "third");
}

TEST_P(StoreContract, SessionsAreFoundByTicketHashOnly) {
  store->SaveSession("hash-1", Session{"p1", kT0 + 60'000}, kT0);
  auto s = store->FindSession("hash-1");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->playerId, "p1");
  EXPECT_EQ(s->expiresAtMs, kT0 + 60'000);
  EXPECT_FALSE(store->FindSession("hash-2"));
}

TEST_P(StoreContract, TitleDataReturnsOnlyExistingKeysAndNullDeletes) {
  store->WriteTitleData({{"a", std::string("1")}, {"b", std::string("two words")}});
  EXPECT_EQ(store->ReadTitleData({"a", "b", "c"}), (std::map<std::string, std::string>{{"a", "1"}, {"b", "two words"}}));
  // nullopt removes a key, while an empty string is a value like any other, so b stays in the
  // result and a does not.
  store->WriteTitleData({{"a", std::nullopt}, {"b", std::string("")}});
  EXPECT_EQ(store->ReadTitleData({"a", "b"}), (std::map<std::string, std::string>{{"b", ""}}));
}

TEST_P(StoreContract, LeaderboardsAreKnownOnlyOnceDefined) {
  EXPECT_EQ(store->LeaderboardMaxValue("waves"), 1000);
  EXPECT_EQ(store->LeaderboardMaxValue("other"), std::nullopt);
  store->DefineLeaderboard("other", 5);
  EXPECT_EQ(store->LeaderboardMaxValue("other"), 5);
}

TEST_P(StoreContract, BestValueIsKept) {
  const std::string p = Player("device-a");
  // Rows build on each other in one store: 10 sets the best, 7 leaves it, an equal 10 is no
  // update, 11 raises it and 0 changes nothing.
  struct Case {
    int64_t submit, best;
    bool updated;
  } cases[] = {{10, 10, true}, {7, 10, false}, {10, 10, false}, {11, 11, true}, {0, 11, false}};
  int64_t t = kT0;
  for (const auto& c : cases) {
    SubmitResult r = store->SubmitScore("waves", p, c.submit, t += 1000);
    EXPECT_EQ(r.best, c.best) << "after submitting " << c.submit;
    EXPECT_EQ(r.updated, c.updated) << "after submitting " << c.submit;
  }
  EXPECT_EQ(store->Around("waves", p, 0).entries.at(0).value, 11);
}

TEST_P(StoreContract, RankingPutsHigherFirstThenEarlierThenLargerId) {
  // Same value: the one who reached it a second earlier ranks higher; same second: larger id.
  store->SubmitScore("waves", "pa", 20, kT0 + 5000);
  store->SubmitScore("waves", "pb", 20, kT0);
  store->SubmitScore("waves", "pc", 30, kT0 + 9000);
  store->SubmitScore("waves", "pd", 20, kT0 + 5000);
  store->SubmitScore("waves", "pe", 1, kT0);
  // "nobody" has no score, so the window starts at the top: radius 2 gives 2 x 2 + 1 = 5 entries,
  // just enough for all five players.
  AroundResult top = store->Around("waves", "nobody", 2);
  std::vector<std::string> order;
  for (const auto& e : top.entries) order.push_back(e.playerId);
  // pc leads with 30. Of the three with 20, pb was first; pd and pa tie on time, so the larger id
  // pd goes ahead. pe was early too, but its value of 1 puts it last.
  EXPECT_EQ(order, (std::vector<std::string>{"pc", "pb", "pd", "pa", "pe"}));
  EXPECT_EQ(top.playerCount, 5);
  EXPECT_FALSE(top.position);
  for (size_t i = 0; i < top.entries.size(); ++i) EXPECT_EQ(top.entries[i].position, int64_t(i));
}

TEST_P(StoreContract, AroundIsAWindowClippedAtBothEnds) {
  // Values fall from 100 to 81 as ids rise, so p110 is at position 10 with value 90. The value
  // check below relies on this value = 100 - position.
  for (int i = 0; i < 20; ++i) store->SubmitScore("waves", "p" + std::to_string(100 + i), 100 - i, kT0);
  struct Case {
    std::string player;
    int radius;
    int64_t position, first, count;
  } cases[] = {
      {"p100", 3, 0, 0, 7},   // the top: the window is not centred, just clipped
      {"p110", 3, 10, 7, 7},  // the middle
      {"p119", 3, 19, 16, 4}, // the bottom
      {"p105", 0, 5, 5, 1},   // just the player
  };
  for (const auto& c : cases) {
    AroundResult r = store->Around("waves", c.player, c.radius);
    ASSERT_TRUE(r.position) << c.player;
    EXPECT_EQ(*r.position, c.position) << c.player;
    EXPECT_EQ(r.playerCount, 20);
    // Fatal on a mismatch, because front() on an empty list would be undefined.
    ASSERT_EQ(int64_t(r.entries.size()), c.count) << c.player;
    EXPECT_EQ(r.entries.front().position, c.first) << c.player;
    EXPECT_EQ(r.entries.front().value, 100 - c.first) << c.player;
  }
  EXPECT_TRUE(store->Around("empty_board", "p100", 3).entries.empty());
}

TEST_P(StoreContract, HitsCountPerKeyAndWindow) {
  EXPECT_EQ(store->CountHit("k1", kT0, 10), 1);
  EXPECT_EQ(store->CountHit("k1", kT0, 10), 2);
  EXPECT_EQ(store->CountHit("k2", kT0, 10), 1);
  // The window length is in seconds and the time in ms: 10'000 ms later the window of 10 is over
  // and k1 counts from 1 again.
  EXPECT_EQ(store->CountHit("k1", kT0 + 10'000, 10), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST(SqliteStore, KeepsEverythingAcrossReopening) {
  ev::test::TempFolder folder;
  {
    // The inner scope closes this store before the next one opens the file, so what is read below
    // was really stored.
    SqliteStore s(folder.Path() / "b.sqlite", 2);
    s.DefineLeaderboard("waves", 100);
    s.FindOrCreatePlayer("device-a", "pa", true);
    s.SubmitScore("waves", "pa", 42, kT0);
  }
  SqliteStore again(folder.Path() / "b.sqlite", 2);
  EXPECT_EQ(again.FindOrCreatePlayer("device-a", "other", false), "pa");
  EXPECT_EQ(again.Around("waves", "pa", 0).entries.at(0).value, 42);
}

TEST(SqliteStore, AFolderThatCannotHoldTheFileIsAStoreError) {
  ev::test::TempFolder folder;
  // A directory at the database's own path makes opening fail whatever rights the test runs with.
  std::filesystem::create_directories(folder.Path() / "taken.sqlite");
  EXPECT_THROW(SqliteStore(folder.Path() / "taken.sqlite", 1), StoreError);
}

TEST(RedisStore, EndpointListsParseOrAreRefused) {
  auto two = ParseRedisEndpoints("127.0.0.1:7000,redis-b:7001");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].host, "redis-b");
  EXPECT_EQ(two[1].port, 7001);
  // Refusal is an empty list, not an exception. In order: no port, no host, port zero, port above
  // 65535, and a port with a trailing letter.
  for (const char* bad : {"127.0.0.1", ":7000", "h:0", "h:70000", "h:7x"})
    EXPECT_TRUE(ParseRedisEndpoints(bad).empty()) << bad;
}

TEST(RedisStore, AnUnreachableNodeIsAStoreError) {
  EXPECT_THROW(RedisStore({{"127.0.0.1", ev::test::FreeLoopbackPort()}}, 1), StoreError);
}

TEST(RedisStore, LeaderboardsSpreadOverNodesAndEachLivesWholeOnItsNode) {
  ev::test::RedisProcess a, b;
  if (!a.Start(EMBERVAULT_REDIS_SERVER) || !b.Start(EMBERVAULT_REDIS_SERVER)) GTEST_SKIP() << "redis-server is not installed";
  RedisStore both(ParseRedisEndpoints(a.Endpoint() + "," + b.Endpoint()), 2);
  int onFirst = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string board = "board" + std::to_string(i);
    both.DefineLeaderboard(board, 100);
    both.SubmitScore(board, "p1", 5 + i, kT0);
    both.SubmitScore(board, "p2", 6 + i, kT0);
    onFirst += both.NodeFor(board) == 0;
    AroundResult r = both.Around(board, "p1", 5);
    EXPECT_EQ(r.playerCount, 2) << board;
    // p2 scores one more than p1 on each board, so p1 is second, at zero-based position 1.
    EXPECT_EQ(r.position, 1) << board;
  }
  // Asks only that each node gets at least one board, not that the split is even.
  EXPECT_GT(onFirst, 0);
  EXPECT_LT(onFirst, 8);
  // Each node alone holds exactly the boards hashed to it.
  RedisStore onlyA(ParseRedisEndpoints(a.Endpoint()), 1);
  for (int i = 0; i < 8; ++i) {
    const std::string board = "board" + std::to_string(i);
    // onlyA looks for every board on the first node. Both stores use the default prefix, so it
    // finds the two players on boards of node 0 and none on the others.
    EXPECT_EQ(onlyA.Around(board, "p1", 5).playerCount, both.NodeFor(board) == 0 ? 2 : 0) << board;
  }
}

}  // namespace
