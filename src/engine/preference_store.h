// The key-value preference store: int, float and text values by key.
// The SQLite store keeps one file; the memory store serves tests.
// A transaction groups writes so a save pass lands whole or not at all.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace ev {
class DataFolderLock;
}

namespace ev {

class PreferenceStore {
 public:
  using Value = std::variant<int, float, std::string>;
  virtual ~PreferenceStore() = default;

  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  virtual std::optional<Value> Get(const std::string& key) const = 0;
  virtual void Set(const std::string& key, const Value& value) = 0;
  // All keys and values, ordered by key (reports and debugging).
  virtual std::map<std::string, Value> Snapshot() const = 0;

  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Flushes to disk where that means anything.
  virtual void Save() {}
  // Another copy of the game owns the player's data folder: this session read the progress
  // and saves nothing (the screens say so).
  virtual bool HeldByAnotherCopy() const { return false; }

  // Typed access; a key holding another type reads as the default.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int v) { Set(key, Value{v}); }
  void SetFloat(const std::string& key, float v) { Set(key, Value{v}); }
  void SetString(const std::string& key, const std::string& v) { Set(key, Value{v}); }

  // The store the game uses. Never null: defaults to a process-wide memory store.
  static PreferenceStore& Current();
  static void SetCurrent(PreferenceStore* store);
};

class MemoryPreferenceStore : public PreferenceStore {
 public:
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::optional<Value> Get(const std::string& key) const override;
  void Set(const std::string& key, const Value& value) override;
  std::map<std::string, Value> Snapshot() const override { return values; }
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;

  // Tests: make the next writes fail (throws std::runtime_error from Set).
  bool failWrites = false;

 private:
  std::map<std::string, Value> values;
  std::optional<std::map<std::string, Value>> backup;
  int depth = 0;
};

// The SQLite store. The table is mirrored in memory, and the mirror is what the game reads and
// writes: changes reach the file when a transaction commits (one SQLite transaction, so a save
// pass lands whole or not at all) or, outside a transaction, at once. The file never makes a
// frame wait: a lock held by another program, a full disk or a write-protected file keep the
// changes in memory, warn once, and every later commit tries again without waiting.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  enum class Access {
    READ_WRITE,  // the normal session
    READ_ONLY,   // read the file, never write it (another copy of the game owns the folder)
  };
  // Opens (or creates) the file and reads it whole (waiting up to a moment for a lock: no frame
  // runs yet). A file that is not a database, or a database of another program, is moved aside
  // (never deleted, never altered) with a warning and a fresh one is started. A file that can
  // be read but not written is read and play goes on in memory. A file that cannot be read at
  // all (locked throughout, folder unusable) is left alone: play goes on in memory and nothing
  // is ever written over it in this session.
  explicit SqlitePreferenceStore(const std::filesystem::path& file, Access access = Access::READ_WRITE);
  // Writes what is still pending, waiting a moment for a lock if it must.
  ~SqlitePreferenceStore() override;

  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::optional<Value> Get(const std::string& key) const override;
  void Set(const std::string& key, const Value& value) override;
  std::map<std::string, Value> Snapshot() const override { return cache; }
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  // Tries to write what is pending (never waits).
  void Save() override;
  bool HeldByAnotherCopy() const override;

  // Whether the file can take changes in this session (it may still be failing for a while).
  bool IsPersistent() const { return db != nullptr && !readOnly && access == Access::READ_WRITE; }
  // Whether the file's content was read at start.
  bool ReadTheFile() const { return readTheFile; }
  // Changes held in memory that the file has not taken yet.
  size_t PendingWrites() const { return dirty.size(); }
  const std::filesystem::path& File() const { return path; }
  // Where a broken or foreign file was moved, if one was.
  const std::optional<std::filesystem::path>& MovedAside() const { return movedAside; }
  // How often a lock held elsewhere was met, and how long this store waited on locks in all
  // (only while opening and while closing; never while the game runs).
  int LockEncounters() const { return lockEncounters; }
  int WaitedMilliseconds() const { return waitedMs; }

 private:
  enum class Failure { NONE, LOCKED, FULL, READ_ONLY, OTHER };
  bool Open();
  bool OpenHandle(int flags);
  bool ReadAll();
  void MoveAside(const char* label);
  bool Flush(bool mayWait);
  void Exec(const char* sql);
  void NoteFailure(Failure f, const std::string& detail);
  static int OnBusy(void* self, int count);
  void Touch(const std::string& key);

  ::sqlite3* db = nullptr;
  std::filesystem::path path;
  Access access;
  bool readOnly = false;      // the file was opened read-only (write-protected)
  bool readTheFile = false;
  bool mayWait = false;       // the busy handler may sleep (opening, closing)
  std::optional<std::filesystem::path> movedAside;
  int openError = 0;  // SQLite result of the last failed open or read
  std::map<std::string, Value> cache;  // the table as the game sees it
  std::map<std::string, bool> dirty;   // keys the file has not taken yet (true: deleted)
  bool clearFile = false;              // DeleteAll not yet applied to the file
  std::map<std::string, std::optional<Value>> undo;  // values before the open transaction
  std::optional<bool> undoClear;
  int depth = 0;
  Failure failing = Failure::NONE;
  std::map<Failure, bool> warned;
  int lockEncounters = 0;
  int waitedMs = 0;
  std::unique_ptr<DataFolderLock> folderLock;
};

// The folder for the player's data: --data-dir, else $XDG_DATA_HOME/embervault, else ~/.local/share/embervault.
std::filesystem::path DefaultDataFolder();

}  // namespace ev
