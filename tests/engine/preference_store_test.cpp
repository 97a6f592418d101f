/*
 * Checks that stored preferences reach the disk, survive a reopen and are not lost when the file
 * or folder is unusable. The SQLite tests share a fixture that gives each test an empty folder;
 * leaving an inner scope closes a store, and a second one on the same file then shows what was
 * really written. Failures are provoked with real files and a real second connection, and judged
 * by the store's flags and the captured log. The in-memory store and the default folder are tested
 * without that fixture.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/preference_store.h"

namespace ev {
namespace {

namespace fs = std::filesystem;

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs out of each other's folders; the removal
    // below clears what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() /
          ("ev_prefs_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.sqlite";
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path dir, file;
};

TEST_F(SqliteStoreTest, ValuesOfEveryTypeSurviveAReopen) {
  // The length 8 must be passed: without it the string would end at the NUL and hold just "a".
  const std::string scrambled("a\0b\xc3\xa9\xe2\x82\xac", 8);  // NUL and multi-byte characters
  {
    SqlitePreferenceStore s(file);
    ASSERT_TRUE(s.IsPersistent());
    s.SetInt("count", -42);
    s.SetFloat("volume", 0.1f);
    s.SetString("save_x", scrambled);
    s.SetString("gone", "soon");
    s.SetInt("count", 7);  // overwrite keeps one row
    s.DeleteKey("gone");
  }
  SqlitePreferenceStore s(file);
  EXPECT_EQ(s.GetInt("count"), 7);
  EXPECT_EQ(s.GetFloat("volume"), 0.1f);
  EXPECT_EQ(s.GetString("save_x"), scrambled);
  EXPECT_FALSE(s.HasKey("gone"));
  // count, volume and save_x remain: the overwrite added no row and gone was deleted.
  EXPECT_EQ(s.Snapshot().size(), 3u);
  EXPECT_EQ(s.GetInt("volume", -1), -1) << "a key of another type reads as the default";
}

TEST_F(SqliteStoreTest, ARolledBackTransactionLeavesNothing) {
  {
    SqlitePreferenceStore s(file);
    s.SetInt("kept", 1);
    s.BeginTransaction();
    s.SetInt("kept", 2);
    s.SetString("new", "x");
    s.BeginTransaction();  // nested: only the outermost commit counts
    s.SetInt("inner", 3);
    s.Commit();
    // Undoes both levels, so the inner commit above does not keep inner = 3, and kept goes back
    // from 2 to 1.
    s.Rollback();
    EXPECT_EQ(s.GetInt("kept"), 1);
    EXPECT_FALSE(s.HasKey("new"));
    EXPECT_FALSE(s.HasKey("inner"));
    s.BeginTransaction();
    s.SetInt("committed", 4);
    s.Commit();
  }
  SqlitePreferenceStore s(file);
  EXPECT_EQ(s.GetInt("kept"), 1);
  EXPECT_FALSE(s.HasKey("new"));
  EXPECT_FALSE(s.HasKey("inner"));
  EXPECT_EQ(s.GetInt("committed"), 4);
}

TEST_F(SqliteStoreTest, AFileThatIsNotADatabaseIsMovedAsideNeverDeleted) {
  const std::string junk(4096, 'z');
  std::ofstream(file, std::ios::binary) << junk;
  LogCapture logs;
  SqlitePreferenceStore s(file);
  EXPECT_TRUE(s.IsPersistent()) << "a fresh file is started";
  ASSERT_TRUE(s.MovedAside());
  EXPECT_EQ(ReadAll(*s.MovedAside()), junk);
  EXPECT_TRUE(logs.Contains("could not be read; moved it aside to"));
  s.SetInt("k", 1);
  EXPECT_EQ(SqlitePreferenceStore(dir / "other.sqlite").GetInt("k"), 0);
}

TEST_F(SqliteStoreTest, AnUnwritableFolderFallsBackToMemory) {
  std::ofstream(dir / "blocker") << "a file where the folder should be";
  LogCapture logs;
  // blocker is a regular file, so no folder can be created beneath it, whatever rights the user
  // running the test has.
  SqlitePreferenceStore s(dir / "blocker" / "embervault" / "prefs.sqlite");
  EXPECT_FALSE(s.IsPersistent());
  EXPECT_TRUE(logs.Contains("settings and progress will not be saved"));
  s.SetString("a", "b");
  s.BeginTransaction();
  s.SetString("a", "c");
  s.Rollback();
  EXPECT_EQ(s.GetString("a"), "b") << "play goes on in memory";
  EXPECT_EQ(ReadAll(dir / "blocker"), "a file where the folder should be");
}

TEST_F(SqliteStoreTest, AFileLockedByAnotherProgramIsLeftInPlace) {
  { SqlitePreferenceStore(file).SetInt("progress", 99); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    LogCapture logs;
    SqlitePreferenceStore s(file);
    EXPECT_FALSE(s.IsPersistent());
    EXPECT_FALSE(s.MovedAside()) << "a busy database is good data, not a broken file";
    EXPECT_TRUE(logs.Contains("settings and progress will not be saved"));
  }
  // In exclusive locking mode SQLite keeps the file lock after a commit, so the connection must
  // also be closed before the store can open the file again.
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  SqlitePreferenceStore s(file);
  EXPECT_EQ(s.GetInt("progress"), 99);
}

TEST(MemoryStoreTest, TransactionsAndFailingWrites) {
  MemoryPreferenceStore s;
  s.SetInt("a", 1);
  s.BeginTransaction();
  s.SetInt("a", 2);
  s.failWrites = true;
  // The failed write leaves the transaction open, so the rollback still takes a from 2 back to 1.
  EXPECT_THROW(s.SetInt("b", 3), std::runtime_error);
  s.Rollback();
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_FALSE(s.HasKey("b"));
  s.failWrites = false;
  s.Commit();  // without an open transaction: harmless
  EXPECT_EQ(s.GetInt("a"), 1);
}

// Sets an environment variable for one scope and puts the old value back.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name(name) {
    // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
    // An unset variable leaves saved empty, which makes the destructor unset it again.
    if (const char* old = std::getenv(name)) saved = old;
    ::setenv(name, value, 1);
  }
  ~EnvOverride() {
    if (saved) ::setenv(name, saved->c_str(), 1);
    else ::unsetenv(name);
  }

 private:
  const char* name;
  std::optional<std::string> saved;
};

TEST(DataFolderTest, FollowsXdgDataHomeThenHome) {
  EnvOverride home("HOME", "/tmp/ev-home");
  {
    EnvOverride xdg("XDG_DATA_HOME", "/tmp/ev-xdg");
    EXPECT_EQ(DefaultDataFolder(), fs::path("/tmp/ev-xdg/embervault"));
  }
  EnvOverride xdg("XDG_DATA_HOME", "");
  EXPECT_EQ(DefaultDataFolder(), fs::path("/tmp/ev-home/.local/share/embervault"));
}

}  // namespace
}  // namespace ev
