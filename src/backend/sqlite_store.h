// The default store: one SQLite file in WAL mode, one connection per worker thread, every
// statement prepared once and every value bound (no text is ever pasted into SQL).
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>

#include "backend/backend_store.h"
#include "backend/connection_pool.h"
#include "backend/window_counter.h"

namespace ev::backend {

class SqliteConnection;

class SqliteStore : public BackendStore {
 public:
  // Creates the file and its tables when missing. Throws StoreError when it cannot be opened.
  SqliteStore(const std::filesystem::path& file, size_t connections);
  ~SqliteStore() override;

  std::string Name() const override { return "sqlite"; }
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

 private:
  std::filesystem::path file;
  ConnectionPool<SqliteConnection> pool;
  WindowCounter hits;
  std::atomic<uint64_t> sessionsSaved{0};
};

}  // namespace ev::backend
