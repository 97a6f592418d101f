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

class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Opens (or creates) the file. A file that is not a usable database is moved aside
  // (never deleted) with a warning and a fresh one is started. If the folder cannot be
  // written, the store falls back to memory with a warning: play goes on, nothing is saved.
  explicit SqlitePreferenceStore(const std::filesystem::path& file);
  ~SqlitePreferenceStore() override;

  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::optional<Value> Get(const std::string& key) const override;
  void Set(const std::string& key, const Value& value) override;
  std::map<std::string, Value> Snapshot() const override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;

  bool IsPersistent() const { return db != nullptr; }
  const std::filesystem::path& File() const { return path; }
  // Where a broken file was moved, if one was.
  const std::optional<std::filesystem::path>& MovedAside() const { return movedAside; }

 private:
  bool Open();
  void Exec(const char* sql);
  ::sqlite3* db = nullptr;
  std::filesystem::path path;
  std::optional<std::filesystem::path> movedAside;
  int openError = 0;  // SQLite result of the last failed Open
  MemoryPreferenceStore fallback;
  std::map<std::string, Value> cache;  // mirror of the table: reads never touch the disk
  int depth = 0;
};

// The folder for the player's data: --data-dir, else $XDG_DATA_HOME/embervault, else ~/.local/share/embervault.
std::filesystem::path DefaultDataFolder();

}  // namespace ev
