/*
 * Keeps preferences in memory and mirrors them to a SQLite file. Opening classifies the file,
 * moves it aside if it is not ours and loads the table into cache; after that reads touch only
 * cache. A change updates cache, marks its key in dirty and, outside a transaction, goes straight
 * to Flush, which writes everything pending in one SQLite transaction. A failed Flush leaves dirty
 * and clearFile untouched, so the outermost Commit or the destructor can try again. Inside a
 * transaction Touch records old values in undo, from which Rollback restores the cache.
 */
#include "engine/preference_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/data_folder_lock.h"
#include "engine/log.h"

namespace ev {

// ---- typed access and the current store ----

int PreferenceStore::GetInt(const std::string& key, int def) const {
  // The stored type must match exactly, with no conversion: a key holding the float 3.0 gives def
  // here.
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
// Not owned: the store set here must stay alive until another one, or null, is set. Null brings
// back the process-wide memory store.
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
  // Thrown before the map changes, so a failed write leaves the old value in place.
  if (failWrites) throw std::runtime_error("preference store write failed for " + key);
  values[key] = value;
}
void MemoryPreferenceStore::BeginTransaction() {
  // Only the outermost begin takes the copy; nested ones just count, so a rollback returns to the
  // state before the first begin.
  if (depth++ == 0) backup = values;
}
void MemoryPreferenceStore::Commit() {
  if (depth > 0 && --depth == 0) backup.reset();
}
void MemoryPreferenceStore::Rollback() {
  if (depth == 0) return;
  // Drops every nesting level at once; a Commit that an outer caller still makes then finds depth
  // 0 and does nothing.
  depth = 0;
  if (backup) values = *backup;
  backup.reset();
}

// ---- SQLite ----

namespace {
// Owns one prepared statement. s is null when preparing failed, so callers test it first;
// finalizing null is harmless.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
};

constexpr int kWaitLimitMs = 2000;  // how long opening and closing may wait for a lock
constexpr int kWaitStepMs = 10;

// Looks the text up from the code alone, so it works even when no database handle is open.
std::string Primary(int rc) { return sqlite3_errstr(rc); }
// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool IsLock(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

enum class FileKind { OURS, EMPTY, FOREIGN, BROKEN, LOCKED, ERROR };

// Opening a SQLite file does not read it yet, so this first query is what reveals a file that is
// not a database. A file with no schema entries, including one of zero bytes, counts as EMPTY. rc
// carries the SQLite code out for the caller's message.
FileKind Classify(sqlite3* db, int& rc) {
  {
    Stmt st(db, "SELECT count(*) FROM sqlite_master");
    rc = st.s ? sqlite3_step(st.s) : sqlite3_errcode(db);
    if (rc != SQLITE_ROW) {
      const int p = rc & 0xff;
      if (p == SQLITE_NOTADB || p == SQLITE_CORRUPT) return FileKind::BROKEN;
      return IsLock(rc) ? FileKind::LOCKED : FileKind::ERROR;
    }
    if (sqlite3_column_int(st.s, 0) == 0) return FileKind::EMPTY;
  }
  // Ours only if the table has our columns; anything else belongs to another program.
  Stmt st(db, "SELECT key, kind, value FROM prefs LIMIT 0");
  // Preparing the query is enough to check the column names; it is never stepped.
  rc = SQLITE_OK;
  if (!st.s) {
    rc = sqlite3_errcode(db);
    return IsLock(rc) ? FileKind::LOCKED : FileKind::FOREIGN;
  }
  return FileKind::OURS;
}
}  // namespace

// SQLite calls this with the number of earlier calls for the same lock, so count 0 marks a new
// encounter. With 10 ms steps and a 2000 ms limit it sleeps for counts 0 to 199 and gives up at
// 200. Returning 0 makes the blocked call fail with SQLITE_BUSY, which happens at once when
// mayWait is false.
int SqlitePreferenceStore::OnBusy(void* self, int count) {
  auto* s = static_cast<SqlitePreferenceStore*>(self);
  if (count == 0) ++s->lockEncounters;
  if (!s->mayWait || count * kWaitStepMs >= kWaitLimitMs) return 0;
  sqlite3_sleep(kWaitStepMs);
  s->waitedMs += kWaitStepMs;
  return 1;
}

// The folder lock is settled before Open, since access decides which flags Open uses. An error
// from creating the folder is ignored here because opening the file then fails and reports it.
SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file, Access a) : path(file), access(a) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (access == Access::READ_WRITE) {
    auto lockFile = path;
    lockFile += ".lock";
    folderLock = std::make_unique<DataFolderLock>(lockFile);
    if (folderLock->TakenElsewhere()) {
      access = Access::READ_ONLY;
      Log::Warning("Another copy of the game is using " + path.parent_path().string() +
                   "; this one plays on in memory and saves nothing");
    }
  }
  mayWait = true;  // no frame runs yet
  const bool ok = Open();
  mayWait = false;
  if (!ok) {
    // A null db makes each later Flush return at once, which keeps a file that could not be read
    // from being overwritten with an empty cache.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    return;
  }
  if (access == Access::READ_ONLY) {
    sqlite3_close_v2(db);  // read once; this session never writes
    db = nullptr;
  }
}

bool SqlitePreferenceStore::HeldByAnotherCopy() const { return folderLock && folderLock->TakenElsewhere(); }

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (db) {
    if (!dirty.empty() || clearFile) {
      // The last chance to save, so this is the one flush that may wait. folderLock is a member
      // and is destroyed after this body, so it is held until the final write is done.
      mayWait = true;
      if (!Flush(true))
        Log::Warning("Preference file " + path.string() + " could not take the last " + std::to_string(dirty.size()) +
                     " changes; they are lost with this session");
    }
    sqlite3_close_v2(db);
  }
}

bool SqlitePreferenceStore::OpenHandle(int flags) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
  sqlite3* handle = nullptr;
  openError = sqlite3_open_v2(path.string().c_str(), &handle, flags, nullptr);
  if (openError != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it still has to be closed.
    sqlite3_close_v2(handle);
    return false;
  }
  // Flush compares whole extended codes such as SQLITE_IOERR_WRITE, which would never appear
  // without this.
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_handler(handle, &SqlitePreferenceStore::OnBusy, this);
  db = handle;
  // A read-write open of a write-protected file can succeed as read-only, so the handle itself is
  // asked too.
  readOnly = (flags & SQLITE_OPEN_READONLY) != 0 || sqlite3_db_readonly(handle, "main") == 1;
  return true;
}

// Renames the file within its folder to path.label-seconds, then tries -2, -3 and so on while the
// name is taken. The handle is closed first. movedAside is set only if the rename worked, and Open
// relies on that to tell whether the path is free.
void SqlitePreferenceStore::MoveAside(const char* label) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
  std::error_code ec;
  auto aside = path;
  aside += std::string(".") + label + "-" + std::to_string(std::time(nullptr));
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = path;
    aside += std::string(".") + label + "-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
  }
  std::filesystem::rename(path, aside, ec);
  if (ec) return;
  movedAside = aside;
  // Its journal goes with it, or it would be replayed into the new file.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    auto side = path;
    side += suffix;
    auto sideAside = aside;
    sideAside += suffix;
    std::error_code sideEc;
    if (std::filesystem::exists(side, sideEc)) std::filesystem::rename(side, sideAside, sideEc);
  }
}

bool SqlitePreferenceStore::Open() {
  const bool writer = access == Access::READ_WRITE;
  bool opened = writer && OpenHandle(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // Falls back to reading only, so a protected file still supplies its values.
  if (!opened) opened = OpenHandle(SQLITE_OPEN_READONLY);
  if (!opened) {
    Log::Warning("Preference file " + path.string() + " cannot be opened (" + Primary(openError) +
                 "); settings and progress will not be saved");
    return false;
  }
  int rc = SQLITE_OK;
  FileKind kind = Classify(db, rc);
  if ((kind == FileKind::BROKEN || kind == FileKind::FOREIGN) && !writer) {
    Log::Warning("Preference file " + path.string() + " could not be read; settings and progress will not be saved");
    return false;
  }
  if (kind == FileKind::BROKEN || kind == FileKind::FOREIGN) {
    const bool foreign = kind == FileKind::FOREIGN;
    MoveAside(foreign ? "foreign" : "broken");
    if (!movedAside) {
      Log::Warning("Preference file " + path.string() + " could not be read and cannot be moved aside; settings and " +
                   "progress will not be saved");
      return false;
    }
    Log::Warning("Preference file " + path.string() +
                 (foreign ? " belongs to another program" : " could not be read") + "; moved it aside to " +
                 movedAside->string());
    if (!writer || !OpenHandle(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
    // The path now names a new file, so it is classified again before the setup below.
    kind = Classify(db, rc);
  }
  if (kind == FileKind::LOCKED || kind == FileKind::ERROR) {
    // Being locked or unreadable now says nothing about whose file it is, so it is neither moved
    // nor written.
    openError = rc;
    Log::Warning("Preference file " + path.string() + " cannot be read (" + Primary(rc) +
                 "); it is left as it is, play goes on in memory and settings and progress will not be saved");
    return false;
  }
  if (!readOnly && (kind == FileKind::EMPTY || kind == FileKind::OURS)) {
    // Our own file (or a new one): WAL so readers never block the game's writes.
    Exec("PRAGMA synchronous=NORMAL");
    // The journal mode is stored in the file, and switching needs the file to itself. Asking first
    // avoids that on a file already in WAL mode. If the switch fails, the old mode stays and the
    // store still works.
    bool wal = false;
    {
      Stmt mode(db, "PRAGMA journal_mode");
      wal = mode.s && sqlite3_step(mode.s) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode.s, 0))) == "wal";
    }  // finished first: the mode cannot change while a statement runs
    if (!wal) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (kind == FileKind::EMPTY &&
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      readOnly = true;  // could not set up: treated like a write-protected file
  }
  if (kind == FileKind::OURS && !ReadAll()) {
    Log::Warning("Preference file " + path.string() + " cannot be read (" + Primary(openError) +
                 "); it is left as it is, play goes on in memory and settings and progress will not be saved");
    return false;
  }
  readTheFile = kind == FileKind::OURS;
  if (readOnly && access == Access::READ_WRITE) {
    // With failing set, single writes outside a transaction do not retry; the outermost Commit
    // still does, through the reopen in Flush.
    failing = Failure::READ_ONLY;  // saves keep trying quietly; this is the one warning
    warned[Failure::READ_ONLY] = true;
    Log::Warning("Preference file " + path.string() +
                 " is read-only; play goes on from what it holds, progress is kept in memory and saved to it once it "
                 "can be written");
  }
  return true;
}

// Fills a local map and moves it into cache only after SQLITE_DONE, so an error halfway never
// leaves part of the table looking like all of it.
bool SqlitePreferenceStore::ReadAll() {
  std::map<std::string, Value> loaded;
  int oddTypes = 0;
  Stmt st(db, "SELECT key, kind, value FROM prefs");
  if (!st.s) {
    openError = sqlite3_errcode(db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    auto* k = sqlite3_column_text(st.s, 0);
    // The text is fetched before its byte count, as SQLite may convert the value when text is
    // asked for.
    std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st.s, 0)));
    const int kind = sqlite3_column_int(st.s, 1);
    // Taken as the file holds it: a value of another SQL type than its kind says is read in
    // its own type (never converted to 0 or ""), so whoever reads it can keep it as it is.
    switch (sqlite3_column_type(st.s, 2)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(st.s, 2);
        // Kind 1 wins over the SQL type, so a stored integer 3 reads as 3.0f. Otherwise a number
        // outside the int range, such as 3000000000, is kept as the text "3000000000" rather than
        // cut short.
        if (kind == 1) loaded[key] = static_cast<float>(v);
        else if (v >= INT32_MIN && v <= INT32_MAX) loaded[key] = static_cast<int>(v);
        else loaded[key] = std::to_string(v);
        if (kind != 0 && kind != 1) ++oddTypes;
        break;
      }
      case SQLITE_FLOAT:
        loaded[key] = static_cast<float>(sqlite3_column_double(st.s, 2));
        if (kind != 1) ++oddTypes;
        break;
      case SQLITE_NULL:
        ++oddTypes;  // nothing to keep
        break;
      default: {
        // Scrambled records may hold NUL characters: read by byte length, never as a C string.
        const void* t = sqlite3_column_blob(st.s, 2);
        const int bytes = sqlite3_column_bytes(st.s, 2);
        loaded[key] = t ? std::string(static_cast<const char*>(t), static_cast<size_t>(bytes)) : std::string();
        if (kind != 2) ++oddTypes;
        break;
      }
    }
  }
  if (rc != SQLITE_DONE) {
    openError = rc;
    return false;
  }
  if (oddTypes > 0)
    Log::Warning("Preference file " + path.string() + " holds " + std::to_string(oddTypes) +
                 " values of an unexpected type; they are read as they are stored");
  cache = std::move(loaded);
  return true;
}

// For statements that must succeed: an error throws. Where failure is tolerated or handled, the
// code calls sqlite3_exec directly.
void SqlitePreferenceStore::Exec(const char* sql) {
  if (!db) return;
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("preference store: " + msg);
  }
}

// Warns once per kind of failure; warned is cleared when a later Flush succeeds, so a new spell of
// trouble is reported again.
void SqlitePreferenceStore::NoteFailure(Failure f, const std::string& detail) {
  failing = f;
  if (warned[f]) return;
  warned[f] = true;
  const std::string keep = "; play goes on, progress is kept in memory and saving is retried at every save";
  switch (f) {
    case Failure::LOCKED:
      Log::Warning("Preference file " + path.string() + " is locked by another program" + keep);
      break;
    case Failure::FULL:
      Log::Warning("The disk is full or refuses writes: preference file " + path.string() + " cannot be written" +
                   keep);
      break;
    case Failure::READ_ONLY:
      Log::Warning("Preference file " + path.string() + " is read-only" + keep);
      break;
    default:
      Log::Warning("Preference file " + path.string() + " cannot be written (" + detail + ")" + keep);
      break;
  }
}

// Returns true when nothing is left to write, false when the changes stay pending. wait lets
// OnBusy sleep during this call only.
bool SqlitePreferenceStore::Flush(bool wait) {
  if (!db || access != Access::READ_WRITE) return false;
  if (dirty.empty() && !clearFile) return true;
  if (readOnly) {
    // Write-protected at start: see whether it can be written now (cheap, never waits).
    sqlite3* ro = db;
    // Detached so OpenHandle does not close the working read-only handle; it is put back if the
    // file still cannot be written.
    db = nullptr;
    // Without the CREATE flag, a file that has gone missing is not replaced by an empty one.
    if (!OpenHandle(SQLITE_OPEN_READWRITE) || readOnly) {
      if (db) sqlite3_close_v2(db);
      db = ro;
      readOnly = true;
      NoteFailure(Failure::READ_ONLY, "");
      return false;
    }
    sqlite3_close_v2(ro);
    // This setting belongs to the connection, so the new handle needs it again. The table may be
    // absent too, if setup failed at start.
    Exec("PRAGMA synchronous=NORMAL");
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
  }
  mayWait = wait;
  auto fail = [this](int rc) {
    // The message and system error are read before ROLLBACK, which would overwrite them.
    const std::string msg = sqlite3_errmsg(db);
    // A write refused for want of room often comes back as a write error, not SQLITE_FULL.
    const int err = sqlite3_system_errno(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    mayWait = false;
    const int p = rc & 0xff;
    const bool full = p == SQLITE_FULL || rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC ||
                      rc == SQLITE_IOERR_TRUNCATE || err == ENOSPC || err == EFBIG || err == EDQUOT;
    NoteFailure(IsLock(rc)              ? Failure::LOCKED
                : full                  ? Failure::FULL
                : p == SQLITE_READONLY  ? Failure::READ_ONLY
                                        : Failure::OTHER,
                (err ? msg + ": " + std::strerror(err) : msg) + " (code " + std::to_string(rc) + ")");
    return false;
  };
  // Takes the write lock up front, so another writer is met here rather than partway through the
  // changes.
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  // The clearing goes before the single keys: after DeleteAll and then Set("a", 1), the table is
  // emptied and "a" is inserted, leaving just that row.
  if (clearFile && (rc = sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  {
    Stmt put(db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    Stmt del(db, "DELETE FROM prefs WHERE key = ?1");
    if (!put.s || !del.s) return fail(sqlite3_errcode(db));
    for (auto& [key, deleted] : dirty) {
      sqlite3_stmt* st = deleted ? del.s : put.s;
      // One statement serves many keys, so it must be reset before it can be bound again; clearing
      // removes the previous key's values.
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (!deleted) {
        // A key marked false in dirty is present in cache, and each method that changes one keeps
        // the other in step; otherwise at() would throw.
        const Value& value = cache.at(key);
        // The kind column is the position in Value: 0 int, 1 float, 2 text. Reordering the variant
        // would change the meaning of existing files.
        sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
        if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(st, 3, *i);
        else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(st, 3, *f);
        else {
          const auto& text = std::get<std::string>(value);
          sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
      }
      if ((rc = sqlite3_step(st)) != SQLITE_DONE) return fail(rc);
    }
  }
  if ((rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  mayWait = false;
  // Cleared only after COMMIT succeeded; any earlier exit keeps the full set for the next attempt.
  dirty.clear();
  clearFile = false;
  if (failing != Failure::NONE) {
    Log::Info("Preference file " + path.string() + " is written again; what was kept in memory is saved");
    failing = Failure::NONE;
    warned.clear();
  }
  return true;
}

// Must run before cache changes. Only the first change of a key counts: going 5, 6, 7 in one
// transaction keeps 5. An empty optional means the key did not exist.
void SqlitePreferenceStore::Touch(const std::string& key) {
  if (depth == 0 || undo.count(key)) return;
  auto it = cache.find(key);
  undo[key] = it == cache.end() ? std::nullopt : std::optional<Value>(it->second);
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const { return cache.count(key) > 0; }

std::optional<PreferenceStore::Value> SqlitePreferenceStore::Get(const std::string& key) const {
  auto it = cache.find(key);
  if (it == cache.end()) return std::nullopt;
  return it->second;
}

void SqlitePreferenceStore::Set(const std::string& key, const Value& value) {
  auto it = cache.find(key);
  // An unchanged value costs no write, so callers may set the same values repeatedly.
  if (it != cache.end() && it->second == value) return;
  Touch(key);
  cache[key] = value;
  dirty[key] = false;
  // While the file fails, single writes wait for the next commit instead of retrying each time.
  if (depth == 0 && failing == Failure::NONE) Flush(false);
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
  if (!cache.count(key)) return;
  Touch(key);
  cache.erase(key);
  dirty[key] = true;
  if (depth == 0 && failing == Failure::NONE) Flush(false);
}

void SqlitePreferenceStore::DeleteAll() {
  for (auto& [key, value] : cache) {
    // The keys are marked one by one as well, so undo can bring them back and PendingWrites counts
    // them.
    Touch(key);
    dirty[key] = true;
  }
  cache.clear();
  // Also removes rows that ReadAll left out of cache, such as those with a NULL value.
  clearFile = true;
  if (depth == 0 && failing == Failure::NONE) Flush(false);
}

void SqlitePreferenceStore::BeginTransaction() { ++depth; }

void SqlitePreferenceStore::Commit() {
  if (depth == 0 || --depth > 0) return;
  // Dropped whether or not the flush works: the commit stands in memory, and the file catches up
  // later.
  undo.clear();
  Flush(false);
}

void SqlitePreferenceStore::Rollback() {
  if (depth == 0) return;
  depth = 0;
  // Restored keys are marked for writing again, because an earlier change to them may still be
  // pending and its mark no longer tells what to write. Deleting a row the file never had does no
  // harm. Nothing is flushed here.
  for (auto& [key, previous] : undo) {
    if (previous) {
      cache[key] = *previous;
      dirty[key] = false;
    } else {
      cache.erase(key);
      dirty[key] = true;
    }
  }
  undo.clear();
}

void SqlitePreferenceStore::Save() {
  if (failing == Failure::NONE && (!dirty.empty() || clearFile)) Flush(false);
}

std::filesystem::path DefaultDataFolder() {
  // A variable that is set but empty counts as unset. With neither variable usable, the folder
  // depends on where the program was started.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "embervault";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "embervault";
  return std::filesystem::current_path() / "embervault-data";
}

}  // namespace ev
