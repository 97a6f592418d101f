// Where the tournament service keeps players, sessions, title data and leaderboards.
// The SQLite store serves one machine; the Redis store lets any number of stateless
// service processes share one set of Redis nodes. Both rank a leaderboard the same way:
// higher value first, then whoever reached that value earlier (whole seconds), then the
// larger player id.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ev::backend {

// The store could not answer (database error, Redis unreachable). The service answers 503.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Session {
  std::string playerId;
  int64_t expiresAtMs = 0;
};

struct ScoreEntry {
  std::string playerId;
  int64_t position = 0;  // 0-based
  int64_t value = 0;
};

struct AroundResult {
  std::vector<ScoreEntry> entries;
  int64_t playerCount = 0;
  std::optional<int64_t> position;  // the player's, 0-based; empty without a score
};

struct SubmitResult {
  int64_t best = 0;      // the value kept on the board
  bool updated = false;  // the submitted value became the best
};

// The largest value a leaderboard accepts. Values above 2^20 would not leave the Redis
// ranking key (value and time in one exact double) enough room.
constexpr int64_t kMaxLeaderboardValue = 1'000'000;

class BackendStore {
 public:
  virtual ~BackendStore() = default;
  virtual std::string Name() const = 0;

  // The player id of the device; when none exists and create is set, newPlayerId becomes it.
  virtual std::optional<std::string> FindOrCreatePlayer(const std::string& deviceId, const std::string& newPlayerId,
                                                        bool create) = 0;
  // Sessions are stored by the hash of their ticket, never by the ticket itself.
  virtual void SaveSession(const std::string& ticketHash, const Session& session, int64_t nowMs) = 0;
  virtual std::optional<Session> FindSession(const std::string& ticketHash) = 0;

  // Only the keys that exist come back.
  virtual std::map<std::string, std::string> ReadTitleData(const std::vector<std::string>& keys) = 0;
  // A key mapped to nothing is deleted.
  virtual void WriteTitleData(const std::map<std::string, std::optional<std::string>>& changes) = 0;

  virtual void DefineLeaderboard(const std::string& name, int64_t maxValue) = 0;
  // The board's largest plausible value; empty when no such board exists.
  virtual std::optional<int64_t> LeaderboardMaxValue(const std::string& name) = 0;
  // Keeps the best value per player: a lower or equal value leaves the board as it was.
  virtual SubmitResult SubmitScore(const std::string& board, const std::string& playerId, int64_t value,
                                   int64_t nowMs) = 0;
  // Up to radius entries above and below the player (the top of the board when the player
  // has no score), with the player count.
  virtual AroundResult Around(const std::string& board, const std::string& playerId, int radius) = 0;

  // Requests counted under key in the fixed window that started at windowStartMs.
  virtual int64_t CountHit(const std::string& key, int64_t windowStartMs, int windowSeconds) = 0;
};

// Seconds of the ranking tie-break clock (since 2023-11-14), shared by both stores.
inline int64_t RankingSeconds(int64_t nowMs) {
  constexpr int64_t kBase = 1'700'000'000;
  const int64_t s = nowMs / 1000 - kBase;
  return s < 0 ? 0 : (s > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : s);
}

}  // namespace ev::backend
