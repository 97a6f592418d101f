#include "engine/preference_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/log.h"

namespace ev {

// ---- typed access and the current store ----

int PreferenceStore::GetInt(const std::string& key, int def) const {
  auto v = Get(key);
  if (v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
  return def;
}
float PreferenceStore::GetFloat(const std::string& key, float def) const {
  auto v = Get(key);
  if (v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
  return def;
}
std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  auto v = Get(key);
  if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
  return def;
}

namespace {
PreferenceStore* currentStore = nullptr;
}
PreferenceStore& PreferenceStore::Current() {
  static MemoryPreferenceStore process;
  return currentStore ? *currentStore : process;
}
void PreferenceStore::SetCurrent(PreferenceStore* store) { currentStore = store; }

// ---- memory ----

bool MemoryPreferenceStore::HasKey(const std::string& key) const { return values.count(key) > 0; }
void MemoryPreferenceStore::DeleteKey(const std::string& key) { values.erase(key); }
void MemoryPreferenceStore::DeleteAll() { values.clear(); }
std::optional<PreferenceStore::Value> MemoryPreferenceStore::Get(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}
void MemoryPreferenceStore::Set(const std::string& key, const Value& value) {
  if (failWrites) throw std::runtime_error("preference store write failed for " + key);
  values[key] = value;
}
void MemoryPreferenceStore::BeginTransaction() {
  if (depth++ == 0) backup = values;
}
void MemoryPreferenceStore::Commit() {
  if (depth > 0 && --depth == 0) backup.reset();
}
void MemoryPreferenceStore::Rollback() {
  if (depth == 0) return;
  depth = 0;
  if (backup) values = *backup;
  backup.reset();
}

// ---- SQLite ----

namespace {
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
};
}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file) : path(file) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (Open()) return;
  // Only a file that is not a database (or a damaged one) is moved aside: a locked or
  // write-protected file is the player's good data and stays where it is.
  const int primary = openError & 0xff;
  if ((primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) && std::filesystem::exists(path, ec)) {
    auto aside = path;
    aside += ".broken-" + std::to_string(std::time(nullptr));
    std::filesystem::rename(path, aside, ec);
    if (!ec) {
      movedAside = aside;
      // Its journal goes with it, or it would be replayed into the new file.
      for (const char* suffix : {"-wal", "-shm"}) {
        auto side = path;
        side += suffix;
        auto sideAside = aside;
        sideAside += suffix;
        std::error_code sideEc;
        if (std::filesystem::exists(side, sideEc)) std::filesystem::rename(side, sideAside, sideEc);
      }
      Log::Warning("Preference file " + path.string() + " could not be read; moved it aside to " + aside.string());
      if (Open()) return;
    }
  }
  Log::Warning("Preference file " + path.string() + " cannot be written (" + sqlite3_errstr(openError) +
               "); settings and progress will not be saved");
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (db) sqlite3_close(db);
}

bool SqlitePreferenceStore::Open() {
  if (db) {
    sqlite3_close(db);
    db = nullptr;
  }
  sqlite3* handle = nullptr;
  openError = sqlite3_open_v2(path.string().c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (openError != SQLITE_OK) {
    sqlite3_close_v2(handle);
    return false;
  }
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
  if ((openError = sqlite3_exec(handle, setup, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    sqlite3_close_v2(handle);
    return false;
  }
  std::map<std::string, Value> loaded;
  {
    Stmt st(handle, "SELECT key, kind, value FROM prefs");
    if (!st.s) {
      openError = sqlite3_errcode(handle);
      sqlite3_close_v2(handle);
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      auto* k = sqlite3_column_text(st.s, 0);
      std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st.s, 0)));
      int kind = sqlite3_column_int(st.s, 1);
      if (kind == 0) loaded[key] = sqlite3_column_int(st.s, 2);
      else if (kind == 1) loaded[key] = static_cast<float>(sqlite3_column_double(st.s, 2));
      else {
        // Scrambled records may hold NUL characters: read by byte length, never as a C string.
        auto* t = sqlite3_column_text(st.s, 2);
        int bytes = sqlite3_column_bytes(st.s, 2);
        loaded[key] = t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(bytes)) : std::string();
      }
    }
    if (rc != SQLITE_DONE) {
      openError = rc;
      sqlite3_close_v2(handle);  // _v2: a statement may still be open
      return false;
    }
  }
  db = handle;
  cache = std::move(loaded);
  return true;
}

void SqlitePreferenceStore::Exec(const char* sql) {
  if (!db) return;
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("preference store: " + msg);
  }
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const {
  return db ? cache.count(key) > 0 : fallback.HasKey(key);
}

std::optional<PreferenceStore::Value> SqlitePreferenceStore::Get(const std::string& key) const {
  if (!db) return fallback.Get(key);
  auto it = cache.find(key);
  if (it == cache.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, PreferenceStore::Value> SqlitePreferenceStore::Snapshot() const {
  return db ? cache : fallback.Snapshot();
}

void SqlitePreferenceStore::Set(const std::string& key, const Value& value) {
  if (!db) return fallback.Set(key, value);
  Stmt st(db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  bool ok = st.s != nullptr;
  if (ok) {
    sqlite3_bind_text(st.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 2, static_cast<int>(value.index()));
    if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(st.s, 3, *i);
    else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(st.s, 3, *f);
    else {
      const auto& s = std::get<std::string>(value);
      sqlite3_bind_text(st.s, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    ok = sqlite3_step(st.s) == SQLITE_DONE;
  }
  if (!ok) {
    std::string msg = "preference store could not write " + key + ": " + sqlite3_errmsg(db);
    if (depth > 0) throw std::runtime_error(msg);
    Log::Warning(msg);
  }
  cache[key] = value;
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
  if (!db) return fallback.DeleteKey(key);
  Stmt st(db, "DELETE FROM prefs WHERE key = ?1");
  if (st.s) {
    sqlite3_bind_text(st.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st.s);
  }
  cache.erase(key);
}

void SqlitePreferenceStore::DeleteAll() {
  if (!db) return fallback.DeleteAll();
  Exec("DELETE FROM prefs");
  cache.clear();
}

void SqlitePreferenceStore::BeginTransaction() {
  if (!db) return fallback.BeginTransaction();
  if (depth++ == 0) Exec("BEGIN IMMEDIATE");
}

void SqlitePreferenceStore::Commit() {
  if (!db) return fallback.Commit();
  if (depth > 0 && --depth == 0) {
    try {
      Exec("COMMIT");
    } catch (...) {
      depth = 1;  // still open: the caller's Rollback must be able to end it
      throw;
    }
  }
}

void SqlitePreferenceStore::Rollback() {
  if (!db) return fallback.Rollback();
  if (depth == 0) return;
  depth = 0;
  try {
    Exec("ROLLBACK");
  } catch (const std::exception& e) {
    Log::Warning(e.what());
  }
  Open();  // the cache must match what the file holds again
}

std::filesystem::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "embervault";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "embervault";
  return std::filesystem::current_path() / "embervault-data";
}

}  // namespace ev
