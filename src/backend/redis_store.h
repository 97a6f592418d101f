// The store for more than one machine: any number of service processes share Redis.
// Leaderboards are sorted sets (value and reach time folded into one exact score, so rank
// and range around a player are O(log n)); sessions expire by Redis TTL; rate counts live in
// Redis so every process sees the same numbers. Given several nodes, every key goes to the
// node its hash tag picks (a leaderboard lives whole on one node, so its rank and range stay
// single-node operations); key names carry {tags} so they also fit a Redis Cluster's slots.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "backend/backend_store.h"
#include "backend/connection_pool.h"

namespace ev::backend {

class RedisConnection;

struct RedisEndpoint {
  std::string host = "127.0.0.1";
  int port = 6379;
};
// "host:port[,host:port...]"; empty when the text does not parse.
std::vector<RedisEndpoint> ParseRedisEndpoints(const std::string& text);

class RedisStore : public BackendStore {
 public:
  // Connects to every node once (PING); throws StoreError when one does not answer.
  RedisStore(std::vector<RedisEndpoint> nodes, size_t connectionsPerNode, std::string keyPrefix = "ev");
  ~RedisStore() override;

  std::string Name() const override { return "redis"; }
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

  // The node index a hash tag maps to (tests check the spread).
  size_t NodeFor(const std::string& tag) const;

 private:
  using Pool = ConnectionPool<RedisConnection>;
  // The connections of the node the tag maps to.
  Pool& On(const std::string& tag);
  std::string Key(const std::string& kind, const std::string& tag) const;

  std::vector<RedisEndpoint> endpoints;
  std::vector<std::unique_ptr<Pool>> pools;
  std::string prefix;
};

}  // namespace ev::backend
