// The store for more than one machine: any number of service processes share Redis.
// Leaderboards are sorted sets (value and reach time folded into one exact score, so rank
// and range around a player are O(log n)); sessions expire by Redis TTL; rate counts live in
// Redis so every process sees the same numbers. Every key carries a {tag}: one leaderboard's
// keys share the board's name as tag, a device's and a session's their own id, so a board
// lives whole on one node (its rank and range stay single-node operations) while boards,
// logins and tickets spread over the nodes.
//
// Two ways to spread: a list of plain Redis servers, each key going to the server its tag
// hashes to; or a Redis Cluster, where the cluster's own slot map places every key (CRC16 of
// the tag, 16384 slots). For a cluster the store keeps that map (read with CLUSTER SLOTS from
// the nodes it was given), one connection pool per master, follows MOVED (and reads the map
// again) and ASK redirections, and waits out TRYAGAIN. Node addresses come only from the
// command line and the cluster's answers.
#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend_store.h"
#include "backend/connection_pool.h"

struct redisReply;  // hiredis

namespace ev::backend {

class RedisConnection;
struct RedisReplyFree {
  void operator()(redisReply* r) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyFree>;

struct RedisEndpoint {
  std::string host = "127.0.0.1";
  int port = 6379;
};
// "host:port[,host:port...]"; empty when the text does not parse.
std::vector<RedisEndpoint> ParseRedisEndpoints(const std::string& text);

class RedisStore : public BackendStore {
 public:
  enum class Placement {
    HASHED,   // the nodes are separate servers; the store hashes each tag to one of them
    CLUSTER,  // the nodes are seeds of one Redis Cluster, which places the keys
  };
  static constexpr int kSlots = 16384;

  // Hashed: connects to every node once (PING). Cluster: reads the slot map from the first
  // seed that answers. Throws StoreError when a node does not answer, or when the seeds are
  // no cluster.
  RedisStore(std::vector<RedisEndpoint> nodes, size_t connectionsPerNode, std::string keyPrefix = "ev",
             Placement placement = Placement::HASHED);
  ~RedisStore() override;

  std::string Name() const override { return placement == Placement::CLUSTER ? "redis-cluster" : "redis"; }
  std::optional<std::string> FindOrCreatePlayer(const std::string& deviceId, const std::string& newPlayerId,
                                                bool create) override;
  void SaveSession(const std::string& ticketHash, const Session& session, int64_t nowMs) override;
  std::optional<Session> FindSession(const std::string& ticketHash) override;
  std::map<std::string, std::string> ReadTitleData(const std::vector<std::string>& keys) override;
  void WriteTitleData(const std::map<std::string, std::optional<std::string>>& changes) override;
  void DefineLeaderboard(const std::string& name, int64_t maxValue) override;
  std::optional<int64_t> LeaderboardMaxValue(const std::string& name) override;
  SubmitResult SubmitScore(const std::string& board, const std::string& playerId, int64_t value,
                           int64_t nowMs) override;
  AroundResult Around(const std::string& board, const std::string& playerId, int radius) override;
  int64_t CountHit(const std::string& key, int64_t windowStartMs, int windowSeconds) override;

  // Hashed: the node index a hash tag maps to (tests check the spread).
  size_t NodeFor(const std::string& tag) const;
  // The cluster slot of a key: CRC16 of the text between the first "{" and the next "}"
  // when that is not empty, else of the whole key.
  static int KeySlot(std::string_view key);
  // Cluster: "host:port" of the master the map names for a slot ("" when none serves it).
  std::string SlotOwner(int slot) const;
  // Cluster: redirections followed and map reads, since the start.
  struct ClusterCounts {
    uint64_t moved = 0, ask = 0, tryAgain = 0, mapReads = 0;
  };
  ClusterCounts Counts() const;

 private:
  using Pool = ConnectionPool<RedisConnection>;
  using Args = std::vector<std::string>;
  struct Node {
    RedisEndpoint endpoint;
    std::unique_ptr<Pool> pool;
  };
  std::string Key(const std::string& kind, const std::string& tag) const;
  // Sends the commands (all on keys of one slot) in one round trip to the node holding key
  // (tag: the hashed placement's choice) and returns their replies; redirections are
  // followed, an error reply is a StoreError.
  std::vector<RedisReply> Exec(const std::string& key, const std::string& tag, const std::vector<Args>& commands);
  std::shared_ptr<Node> NodeAt(const RedisEndpoint& ep);
  std::shared_ptr<Node> OwnerNode(int slot);
  // Reads the slot map again unless another thread did since `seen`.
  void ReadSlotMap(uint64_t seen);
  uint64_t MapGeneration() const { return mapGeneration.load(); }

  Placement placement;
  size_t connectionsPerNode;
  std::string prefix;
  std::vector<RedisEndpoint> seeds;
  mutable std::shared_mutex mapMutex;     // nodes and slotOwner
  std::vector<std::shared_ptr<Node>> nodes;  // hashed: fixed; cluster: every master seen
  std::vector<int> slotOwner;                // cluster: index into nodes, -1 for none
  std::mutex readMutex;                      // one map read at a time
  std::atomic<uint64_t> mapGeneration{0};
  std::atomic<uint64_t> moved{0}, asked{0}, tryAgain{0};
};

}  // namespace ev::backend
