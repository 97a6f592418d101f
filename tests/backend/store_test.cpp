// One contract, every store: each case runs on SQLite and, when redis-server is installed, on
// a Redis and on a three-master Redis Cluster started for this suite on ports of their own.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "backend/redis_store.h"
#include "backend/sqlite_store.h"
#include "support/child_process.h"
#include "support/redis_cluster.h"

using namespace ev::backend;

namespace {

ev::test::RedisProcess* sharedRedis = nullptr;
ev::test::RedisCluster* sharedCluster = nullptr;

class StoreContract : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    sharedRedis = new ev::test::RedisProcess();
    if (!sharedRedis->Start(EMBERVAULT_REDIS_SERVER)) {
      delete sharedRedis;
      sharedRedis = nullptr;
    }
    sharedCluster = new ev::test::RedisCluster();
    if (!sharedCluster->Start(EMBERVAULT_REDIS_SERVER)) {
      delete sharedCluster;
      sharedCluster = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete sharedRedis;
    sharedRedis = nullptr;
    delete sharedCluster;
    sharedCluster = nullptr;
  }
  void SetUp() override {
    static int run = 0;
    if (GetParam() == "sqlite") {
      store = std::make_unique<SqliteStore>(folder.Path() / "b.sqlite", 4);
    } else if (GetParam() == "redis") {
      if (!sharedRedis) GTEST_SKIP() << "redis-server is not installed";
      // A key prefix per case keeps cases apart on the one server.
      store = std::make_unique<RedisStore>(ParseRedisEndpoints(sharedRedis->Endpoint()), 4,
                                           "case" + std::to_string(++run));
    } else {
      if (!EMBERVAULT_REDIS_SERVER[0]) GTEST_SKIP() << "redis-server is not installed";
      ASSERT_NE(sharedCluster, nullptr) << "the Redis Cluster did not come up";
      store = std::make_unique<RedisStore>(ParseRedisEndpoints(sharedCluster->Seeds()), 4,
                                           "case" + std::to_string(++run), RedisStore::Placement::CLUSTER);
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

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values("sqlite", "redis", "redis_cluster"),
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

// ---- Redis Cluster

// The slot of a key is the cluster's: CRC16 of the first non-empty {tag}, else of the whole
// key. The table holds the tag rules; a running cluster's CLUSTER KEYSLOT is the judge of all.
TEST(RedisClusterSlots, KeySlotsAreTheClustersOwn) {
  EXPECT_EQ(RedisStore::KeySlot("123456789"), 0x31C3);  // the CRC16-CCITT check value
  struct Case {
    const char* key;
    const char* hashed;  // the part that decides the slot
  } cases[] = {
      {"ev:lb:{waves}", "waves"},           {"other:lb:{waves}", "waves"},     {"{user1000}.following", "user1000"},
      {"foo{}{bar}", "foo{}{bar}"},         {"foo{{bar}}zap", "{bar"},         {"foo{bar}{zap}", "bar"},
      {"no tag", "no tag"},                 {"open{only", "open{only"},        {"close}only{", "close}only{"},
  };
  for (const Case& c : cases) EXPECT_EQ(RedisStore::KeySlot(c.key), RedisStore::KeySlot(c.hashed)) << c.key;
  ev::test::RedisCluster cluster;
  if (!cluster.Start(EMBERVAULT_REDIS_SERVER)) GTEST_SKIP() << "redis-server is not installed";
  std::vector<std::string> keys{"123456789", "", "ev:session:{0f3a}", "\xff\x01binary"};
  for (const Case& c : cases) keys.push_back(c.key);
  for (int i = 0; i < 200; ++i) keys.push_back("ev:device:{device-" + std::to_string(i * 7919) + "}");
  for (const std::string& k : keys)
    EXPECT_EQ(RedisStore::KeySlot(k), ev::test::RedisCluster::Integer(cluster.Command(1, {"CLUSTER", "KEYSLOT", k}))) << k;
}

class RedisClusterStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cluster.Start(EMBERVAULT_REDIS_SERVER)) {
      if (!EMBERVAULT_REDIS_SERVER[0]) GTEST_SKIP() << "redis-server is not installed";
      FAIL() << "the Redis Cluster did not come up";
    }
    store = std::make_unique<RedisStore>(ParseRedisEndpoints(cluster.Seeds()), 2, "ev", RedisStore::Placement::CLUSTER);
  }
  // The slot of a board's keys and the master holding it.
  static int SlotOf(const std::string& board) { return RedisStore::KeySlot("{" + board + "}"); }
  // A board whose slot lives on the given master.
  std::string BoardOn(int node, const std::string& stem) {
    for (int i = 0;; ++i)
      if (const std::string b = stem + std::to_string(i); cluster.OwnerOf(SlotOf(b)) == node) return b;
  }
  std::vector<std::string> Order(const std::string& board) {
    std::vector<std::string> out;
    for (const auto& e : store->Around(board, "nobody", 10).entries) out.push_back(e.playerId);
    return out;
  }

  ev::test::RedisCluster cluster;
  std::unique_ptr<RedisStore> store;
};

TEST_F(RedisClusterStore, BoardsSpreadOverTheMastersAndEachLivesWholeOnOne) {
  std::set<int> owners;
  for (int i = 0; i < 8; ++i) {
    const std::string board = "board" + std::to_string(i);
    store->DefineLeaderboard(board, 100);
    store->SubmitScore(board, "p1", 5 + i, kT0);
    store->SubmitScore(board, "p2", 6 + i, kT0);
    EXPECT_EQ(store->Around(board, "p1", 5).position, 1) << board;
    const int slot = SlotOf(board), owner = cluster.OwnerOf(slot);
    owners.insert(owner);
    EXPECT_EQ(store->SlotOwner(slot), cluster.Endpoint(owner)) << board;
    for (int n = 0; n < cluster.Size(); ++n) EXPECT_EQ(cluster.KeysInSlot(n, slot), n == owner ? 1 : 0) << board;
  }
  EXPECT_GT(owners.size(), 1u);
  // Logins spread by device: every master holds some.
  for (int i = 0; i < 30; ++i) store->FindOrCreatePlayer("device-" + std::to_string(i), "p" + std::to_string(i), true);
  for (int n = 0; n < cluster.Size(); ++n)
    EXPECT_GT(ev::test::RedisCluster::Integer(cluster.Command(n, {"DBSIZE"})), 0) << cluster.Endpoint(n);
  EXPECT_EQ(store->Counts().moved, 0u);
}

// A resharding moves two boards' slots to another master behind the store's back: the first
// request meets MOVED, reads the map again and so already knows the second board's new home.
TEST_F(RedisClusterStore, MovedFollowsTheSlotAndReadsTheMapAgain) {
  const std::string first = BoardOn(0, "moved"), second = BoardOn(0, "also");
  ASSERT_NE(SlotOf(first), SlotOf(second));
  for (const std::string& b : {first, second}) {
    store->SubmitScore(b, "pa", 7, kT0);
    store->SubmitScore(b, "pb", 9, kT0);
  }
  const uint64_t reads = store->Counts().mapReads;
  ASSERT_TRUE(cluster.MoveSlot(SlotOf(first), 0, 2));
  ASSERT_TRUE(cluster.MoveSlot(SlotOf(second), 0, 1));
  EXPECT_EQ(store->SlotOwner(SlotOf(first)), cluster.Endpoint(0));  // stale until told

  EXPECT_EQ(Order(first), (std::vector<std::string>{"pb", "pa"}));
  EXPECT_EQ(store->Counts().moved, 1u);
  EXPECT_GT(store->Counts().mapReads, reads);
  EXPECT_EQ(store->SlotOwner(SlotOf(first)), cluster.Endpoint(2));
  EXPECT_EQ(store->SlotOwner(SlotOf(second)), cluster.Endpoint(1));
  store->SubmitScore(second, "pa", 20, kT0);
  EXPECT_EQ(Order(second), (std::vector<std::string>{"pa", "pb"}));
  EXPECT_EQ(store->Counts().moved, 1u);  // no second redirection
  EXPECT_EQ(cluster.KeysInSlot(1, SlotOf(second)), 1);
  EXPECT_EQ(cluster.KeysInSlot(0, SlotOf(second)), 0);
}

// While a slot migrates, a key not on the old master yet is asked for on the new one (after
// ASKING), without changing the map; once the move is done MOVED takes over.
TEST_F(RedisClusterStore, AskSendsOneRequestToTheImportingMaster) {
  const std::string kept = BoardOn(1, "kept");
  store->SubmitScore(kept, "pa", 3, kT0);
  const int slot = SlotOf(kept);
  const std::string fresh = [&] {  // a second board in the same slot, not written yet
    for (int i = 0;; ++i)
      if (SlotOf("fresh" + std::to_string(i)) == slot) return "fresh" + std::to_string(i);
  }();
  ASSERT_TRUE(cluster.BeginMove(slot, 1, 0));
  EXPECT_EQ(store->SubmitScore(fresh, "pz", 11, kT0).best, 11);
  EXPECT_GE(store->Counts().ask, 1u);
  EXPECT_EQ(cluster.KeysInSlot(0, slot), 1);  // the new board went to the importing master
  EXPECT_EQ(cluster.KeysInSlot(1, slot), 1);  // the old one is still where it was
  EXPECT_EQ(Order(fresh), (std::vector<std::string>{"pz"}));
  EXPECT_EQ(Order(kept), (std::vector<std::string>{"pa"}));
  EXPECT_EQ(store->SlotOwner(slot), cluster.Endpoint(1));
  EXPECT_EQ(store->Counts().moved, 0u);

  ASSERT_TRUE(cluster.FinishMove(slot, 1, 0));
  EXPECT_EQ(Order(kept), (std::vector<std::string>{"pa"}));
  EXPECT_EQ(store->Counts().moved, 1u);
  EXPECT_EQ(store->SlotOwner(slot), cluster.Endpoint(0));
  EXPECT_EQ(cluster.KeysInSlot(0, slot), 2);
}

// Seeds that are no cluster, a cluster node that dies: a clear StoreError (the service's 503).
TEST_F(RedisClusterStore, APlainServerAsSeedAndADeadMasterAreStoreErrors) {
  ev::test::RedisProcess plain;
  ASSERT_TRUE(plain.Start(EMBERVAULT_REDIS_SERVER));
  try {
    RedisStore s(ParseRedisEndpoints(plain.Endpoint()), 1, "ev", RedisStore::Placement::CLUSTER);
    ADD_FAILURE() << "a plain server was taken for a cluster";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("cluster support disabled"), std::string::npos) << e.what();
  }
  const std::string board = BoardOn(2, "lost");
  store->SubmitScore(board, "pa", 3, kT0);
  cluster.StopNode(2);
  EXPECT_THROW(store->Around(board, "pa", 1), StoreError);
  // The other masters' boards still answer.
  const std::string alive = BoardOn(0, "alive");
  EXPECT_EQ(store->SubmitScore(alive, "pa", 4, kT0).best, 4);
}

}  // namespace
