/*
 * Answers store calls from one SQLite file. A call leases a SqliteConnection from the pool,
 * Prepare hands it a cached statement as a Query, and the call binds values, steps, and reads
 * columns while a row is there. When the Query goes out of scope it resets the statement for its
 * next use. Failures throw StoreError, after which the pool closes that connection and opens a new
 * one on the slot's next use. Hit counts bypass the database and go to the hits member.
 */
#include "backend/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace ev::backend {

namespace {

// Can run at every start, since existing tables and indexes are left alone. The columns and
// directions of scores_rank match the ORDER BY in Around, so the window can be read from the index
// without sorting; change them together.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(
  device_id TEXT PRIMARY KEY, player_id TEXT NOT NULL UNIQUE, created_s INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sessions(
  ticket_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS title_data(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS leaderboards(name TEXT PRIMARY KEY, max_value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, player_id TEXT NOT NULL, value INTEGER NOT NULL, reached_s INTEGER NOT NULL,
  PRIMARY KEY(board, player_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, value DESC, reached_s, player_id DESC);
)";

}  // namespace

// One database handle with its statements, prepared on first use and reused.
class SqliteConnection {
 public:
  // Borrows a statement that the connection owns. Two live Queries for the same SQL literal would
  // share one statement, so let the first go out of scope before preparing that literal again.
  class Query {
   public:
    Query(SqliteConnection& c, sqlite3_stmt* s) : conn(c), stmt(s) {}
    ~Query() {
      // Ends the statement even if rows were left unread, so a half-read SELECT does not keep its
      // read transaction open.
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
    Query& Bind(int i, const std::string& v) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before Step.
      // Parameters count from 1, result columns from 0.
      Check(sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
      return *this;
    }
    Query& Bind(int i, int64_t v) {
      Check(sqlite3_bind_int64(stmt, i, v));
      return *this;
    }
    // true while a row is there.
    bool Step() {
      // A write does its work here and ends with SQLITE_DONE, so callers that write ignore the
      // false result.
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      conn.Fail("step");
      return false;
    }
    int64_t Int(int col) { return sqlite3_column_int64(stmt, col); }
    std::string Text(int col) {
      // The pointer is good only until the statement moves on, so the text is copied out. The byte
      // count is asked for after the text, because fetching the text may convert the value. NULL
      // becomes an empty string.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
    }

   private:
    void Check(int rc) {
      if (rc != SQLITE_OK) conn.Fail("bind");
    }
    SqliteConnection& conn;
    sqlite3_stmt* stmt;
  };

  SqliteConnection(const std::filesystem::path& file, bool createSchema) {
    // NOMUTEX turns off SQLite's own locking of the handle; the pool's rule of one thread per
    // lease takes its place.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still return a handle holding the error text, so the text is copied and
      // the handle then closed.
      std::string why = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      db = nullptr;
      throw StoreError("cannot open " + file.string() + ": " + why);
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // WAL lets readers carry on while one connection writes. The synchronous setting belongs to
    // the connection, so each one sets it.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (createSchema) Exec(kSchema);
  }
  ~SqliteConnection() {
    // sqlite3_close refuses a handle that still has statements, so they are finalized first.
    for (auto& [sql, s] : statements) sqlite3_finalize(s);
    sqlite3_close(db);
  }

  Query Prepare(const char* sql) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
      sqlite3_stmt* s = nullptr;
      // The persistent flag tells SQLite that the statement will be kept for a long time.
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) Fail("prepare");
      it = statements.emplace(sql, s).first;
    }
    return Query(*this, it->second);
  }
  // For SQL that needs no parameters and returns no rows to the caller; the text may hold several
  // statements.
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // SQLite allocated the message, so it is copied and then released with sqlite3_free.
      std::string why = err ? err : "unknown error";
      sqlite3_free(err);
      throw StoreError("sqlite: " + why);
    }
  }
  // Counts rows of the latest INSERT, UPDATE or DELETE on this connection, so read it before the
  // next write.
  int Changes() const { return sqlite3_changes(db); }
  [[noreturn]] void Fail(const char* what) { throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db)); }

 private:
  sqlite3* db = nullptr;
  // Keyed by the statement's text pointer: every statement is a literal of this file.
  std::unordered_map<const char*, sqlite3_stmt*> statements;
};

SqliteStore::SqliteStore(const std::filesystem::path& f, size_t connections)
    : file(f), pool(connections == 0 ? 1 : connections, [f] { return std::make_unique<SqliteConnection>(f, false); }) {
  if (file.has_parent_path()) {
    std::error_code ec;
    // The error code form does not throw; if the directory is missing afterwards, opening the file
    // below reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  // Creates the tables before any pooled connection exists, since the pool opens its connections
  // on first use. This handle closes at the end of the constructor.
  SqliteConnection schema(file, true);
}

SqliteStore::~SqliteStore() = default;

std::optional<std::string> SqliteStore::FindOrCreatePlayer(const std::string& deviceId, const std::string& newPlayerId,
                                                           bool create) {
  return pool.With([&](SqliteConnection& c) -> std::optional<std::string> {
    if (create) {
      // A known device keeps its row. The insert is also ignored when another device already has
      // this player id; the SELECT below then finds no row and the result is empty.
      auto q = c.Prepare(
          "INSERT OR IGNORE INTO players(device_id, player_id, created_s) VALUES(?1, ?2, strftime('%s','now'))");
      q.Bind(1, deviceId).Bind(2, newPlayerId).Step();
    }
    auto q = c.Prepare("SELECT player_id FROM players WHERE device_id = ?1");
    q.Bind(1, deviceId);
    if (q.Step()) return q.Text(0);
    return std::nullopt;
  });
}

void SqliteStore::SaveSession(const std::string& ticketHash, const Session& session, int64_t nowMs) {
  // The save counter is shared by all threads, and one save in 256 also deletes expired rows.
  pool.With([&](SqliteConnection& c) {
    c.Prepare("INSERT OR REPLACE INTO sessions(ticket_hash, player_id, expires_ms) VALUES(?1, ?2, ?3)")
        .Bind(1, ticketHash)
        .Bind(2, session.playerId)
        .Bind(3, session.expiresAtMs)
        .Step();
    // Expired sessions are swept now and then, so the table does not grow with every login.
    if (sessionsSaved.fetch_add(1) % 256 == 0)
      c.Prepare("DELETE FROM sessions WHERE expires_ms <= ?1").Bind(1, nowMs).Step();
    return 0;
  });
}

// An expired session that has not been swept yet is still returned; its expiry time goes back with
// it.
std::optional<Session> SqliteStore::FindSession(const std::string& ticketHash) {
  return pool.With([&](SqliteConnection& c) -> std::optional<Session> {
    auto q = c.Prepare("SELECT player_id, expires_ms FROM sessions WHERE ticket_hash = ?1");
    q.Bind(1, ticketHash);
    if (!q.Step()) return std::nullopt;
    return Session{q.Text(0), q.Int(1)};
  });
}

std::map<std::string, std::string> SqliteStore::ReadTitleData(const std::vector<std::string>& keys) {
  return pool.With([&](SqliteConnection& c) {
    std::map<std::string, std::string> out;
    // Each pass ends its Query before the next one prepares the same literal. A key without a row
    // is left out of the map.
    for (const auto& k : keys) {
      auto q = c.Prepare("SELECT value FROM title_data WHERE key = ?1");
      q.Bind(1, k);
      if (q.Step()) out[k] = q.Text(0);
    }
    return out;
  });
}

void SqliteStore::WriteTitleData(const std::map<std::string, std::optional<std::string>>& changes) {
  pool.With([&](SqliteConnection& c) {
    // Takes the write lock at once, so any wait for another writer happens before the first
    // change.
    c.Exec("BEGIN IMMEDIATE");
    try {
      for (const auto& [k, v] : changes) {
        if (v)
          c.Prepare("INSERT OR REPLACE INTO title_data(key, value) VALUES(?1, ?2)").Bind(1, k).Bind(2, *v).Step();
        else
          c.Prepare("DELETE FROM title_data WHERE key = ?1").Bind(1, k).Step();
      }
      c.Exec("COMMIT");
    } catch (...) {
      // A failing ROLLBACK is swallowed so that the caller sees the error that caused it.
      try {
        c.Exec("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
    return 0;
  });
}

void SqliteStore::DefineLeaderboard(const std::string& name, int64_t maxValue) {
  pool.With([&](SqliteConnection& c) {
    // Defining a board again replaces its maximum and leaves its scores alone.
    c.Prepare("INSERT OR REPLACE INTO leaderboards(name, max_value) VALUES(?1, ?2)").Bind(1, name).Bind(2, maxValue).Step();
    return 0;
  });
}

std::optional<int64_t> SqliteStore::LeaderboardMaxValue(const std::string& name) {
  return pool.With([&](SqliteConnection& c) -> std::optional<int64_t> {
    auto q = c.Prepare("SELECT max_value FROM leaderboards WHERE name = ?1");
    q.Bind(1, name);
    if (q.Step()) return q.Int(0);
    return std::nullopt;
  });
}

SubmitResult SqliteStore::SubmitScore(const std::string& board, const std::string& playerId, int64_t value,
                                      int64_t nowMs) {
  return pool.With([&](SqliteConnection& c) {
    // One statement, so the best-value rule holds even when two submissions race.
    c.Prepare(
         "INSERT INTO scores(board, player_id, value, reached_s) VALUES(?1, ?2, ?3, ?4) "
         "ON CONFLICT(board, player_id) DO UPDATE SET value = excluded.value, reached_s = excluded.reached_s "
         "WHERE excluded.value > scores.value")
        .Bind(1, board)
        .Bind(2, playerId)
        .Bind(3, value)
        .Bind(4, RankingSeconds(nowMs))
        .Step();
    SubmitResult r;
    // Zero when the WHERE clause turned the update down. With 12 on the board, submitting 12
    // changes nothing, so the earlier reach time stays and best is still 12.
    r.updated = c.Changes() > 0;
    auto q = c.Prepare("SELECT value FROM scores WHERE board = ?1 AND player_id = ?2");
    q.Bind(1, board).Bind(2, playerId);
    r.best = q.Step() ? q.Int(0) : value;
    return r;
  });
}

AroundResult SqliteStore::Around(const std::string& board, const std::string& playerId, int radius) {
  return pool.With([&](SqliteConnection& c) {
    AroundResult r;
    {
      auto q = c.Prepare("SELECT COUNT(*) FROM scores WHERE board = ?1");
      q.Bind(1, board);
      if (q.Step()) r.playerCount = q.Int(0);
    }
    {
      auto mine = c.Prepare("SELECT value, reached_s FROM scores WHERE board = ?1 AND player_id = ?2");
      mine.Bind(1, board).Bind(2, playerId);
      if (mine.Step()) {
        const int64_t value = mine.Int(0), reached = mine.Int(1);
        // Two range counts over the ranking index: better values, then equal values reached earlier.
        auto q = c.Prepare(
            "SELECT (SELECT COUNT(*) FROM scores WHERE board = ?1 AND value > ?2) + "
            "(SELECT COUNT(*) FROM scores WHERE board = ?1 AND value = ?2 AND "
            " (reached_s < ?3 OR (reached_s = ?3 AND player_id > ?4)))");
        // The count of players ranked ahead is the 0-based position. One player with a higher
        // value and one who reached the same value earlier give position 2. ?2 is used twice but
        // bound once.
        q.Bind(1, board).Bind(2, value).Bind(3, reached).Bind(4, playerId);
        if (q.Step()) r.position = q.Int(0);
      }
    }
    // Position 10 with radius 3 starts at 7 and reads up to seven rows, 7 to 13. Position 1 starts
    // at 0 and still reads up to seven. Without a score the window starts at the top.
    const int64_t first = r.position ? std::max<int64_t>(0, *r.position - radius) : 0;
    auto q = c.Prepare(
        "SELECT player_id, value FROM scores WHERE board = ?1 "
        "ORDER BY value DESC, reached_s ASC, player_id DESC LIMIT ?2 OFFSET ?3");
    q.Bind(1, board).Bind(2, static_cast<int64_t>(2 * radius + 1)).Bind(3, first);
    for (int64_t pos = first; q.Step(); ++pos) r.entries.push_back({q.Text(0), pos, q.Int(1)});
    return r;
  });
}

// The window's start alone identifies it here, so the length is not used.
int64_t SqliteStore::CountHit(const std::string& key, int64_t windowStartMs, int /*windowSeconds*/) {
  return hits.Hit(key, windowStartMs);
}

}  // namespace ev::backend
