/*
 * Checks the save layer from loading a record, through a save pass, to the text left in the
 * preference store. A record is stored under "save_" plus its id as scrambled JSON, and an id has
 * to be loaded in the current run before a save to it is written. RequestSave raises the
 * pre-saving event, calls the registered saveables in order and then calls back; a throw on the
 * way undoes the writes of that pass. The registry and the loaded ids are static state in
 * SaveManager, so the tests reset it to imitate a new run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/helper.h"
#include "core/save_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "support/scene_fixture.h"

namespace ev {

struct TestRecord {
  int Coins = 0;
  std::string Name;
  std::vector<double> Levels;
  bool operator==(const TestRecord&) const = default;
};
// Has to sit in the record's own namespace, where nlohmann::json finds the conversions by argument
// lookup. A key absent from the JSON keeps the member's default: a text without Levels reads as an
// empty list.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TestRecord, Coins, Name, Levels)

namespace {

using test::SceneFixture;
using Calls = std::vector<std::string>;

// Writes its record under its own id; can be told to fail.
struct FakeSaveable : ISaveable {
  // Several saveables log into one borrowed list, which is what shows their order across a pass.
  // The list must outlive them.
  FakeSaveable(std::string i, Calls* c) : id(std::move(i)), calls(c) {}
  std::string id;
  Calls* calls;
  TestRecord record;
  bool fail = false;
  // Runs in the middle of a pass, after the id is logged, so a test can call back into SaveManager
  // from inside a save.
  std::function<void()> during;
  // The id is logged first, so a failing saveable still counts as asked. The throw comes before
  // the write, so a failing saveable leaves its own record alone.
  void Save() override {
    calls->push_back(id);
    if (during) during();
    if (fail) throw std::runtime_error("disk full for " + id);
    SaveManager::Save(id, record);
  }
  void RegisterSaveable() override { SaveManager::RegisterSaveable(this, id); }
};

class SaveManagerTest : public SceneFixture {
 protected:
  Calls calls;
  // Reads the raw text straight from the store, past SaveManager and its unscrambling.
  std::string Stored(const std::string& id) { return Prefs().GetString("save_" + id); }
  // A fresh start of the game on the same store: nothing is loaded or registered.
  void Restart() { SaveManager::ResetState(); }
};

TEST_F(SaveManagerTest, FirstLaunchFindsNothingButLoadingEnablesSaving) {
  EXPECT_FALSE(SaveManager::HasSaveFile("resources"));
  TestRecord r{5, "ore", {1.5}};
  SaveManager::Save("x", r);
  EXPECT_FALSE(Prefs().HasKey("save_x")) << "an id never loaded is never written";
  // Finding no record still marks the id as loaded, which is why the same Save that was dropped
  // above goes through below.
  EXPECT_EQ(SaveManager::Load<TestRecord>("x"), std::nullopt);
  EXPECT_TRUE(SaveManager::IsLoaded("x"));
  SaveManager::Save("x", r);
  EXPECT_TRUE(SaveManager::HasSaveFile("x"));
  EXPECT_TRUE(Prefs().HasKey("save_x"));
}

TEST_F(SaveManagerTest, RecordsAreStoredScrambledAndReadBackInTheNextRun) {
  // Quotes, a non-ASCII letter, a fraction and a large exponent have to survive both the JSON
  // escaping and the scrambling.
  TestRecord r{1234567, "Zombie \"king\" \u00e9", {0.1, 2.5e12}};
  SaveManager::Load<TestRecord>("hero");
  SaveManager::Save("hero", r);
  const std::string stored = Stored("hero");
  EXPECT_EQ(stored.find("Coins"), std::string::npos) << "stored text must be scrambled";
  // Scrambling is its own inverse: the same call that hid the text brings it back.
  EXPECT_EQ(nlohmann::json::parse(Helper::EncryptDecrypt(stored)), nlohmann::json(r));

  Restart();
  LogCapture logs;
  auto back = SaveManager::Load<TestRecord>("hero");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);
  EXPECT_EQ(logs.WarningsAndErrors(), 0);
}

TEST_F(SaveManagerTest, AnUnscrambledRecordIsReadAfterAWarning) {
  Prefs().SetString("save_plain", R"({"Coins": 7, "Name": "raw"})");
  LogCapture logs;
  // Unscrambling text that was plain to begin with gives no readable JSON, so the loader falls
  // back to the text as stored and warns once.
  auto r = SaveManager::Load<TestRecord>("plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Coins, 7);
  EXPECT_EQ(r->Name, "raw");
  EXPECT_EQ(logs.Count("Wrong format, try without decryption"), 1);
}

TEST_F(SaveManagerTest, AnUnreadableRecordFailsLoadButLoadOrDefaultKeepsTheOldText) {
  const std::string garbage = "not json at all {";
  Prefs().SetString("save_broken", garbage);
  EXPECT_ANY_THROW(SaveManager::Load<TestRecord>("broken"));

  // Starts over so the second half does not depend on what the throwing Load left behind.
  Restart();
  LogCapture logs;
  EXPECT_EQ(SaveManager::LoadOrDefault<TestRecord>("broken"), std::nullopt);
  EXPECT_TRUE(logs.Contains("Stored record broken is unreadable"));
  // The unreadable text is copied under the record's key plus "_corrupt" before the owner gets a
  // chance to save over it.
  EXPECT_EQ(Prefs().GetString("save_broken_corrupt"), garbage);
  EXPECT_EQ(Stored("broken"), garbage) << "loading alone never overwrites the record";

  // The owner starts from defaults and its next save replaces the record; the copy stays.
  SaveManager::Save("broken", TestRecord{1, "new", {}});
  EXPECT_EQ(SaveManager::Load<TestRecord>("broken")->Name, "new");
  EXPECT_EQ(Prefs().GetString("save_broken_corrupt"), garbage);
}

TEST_F(SaveManagerTest, ARecordOfTheWrongShapeAlsoFallsBackToDefaults) {
  // Properly scrambled and valid JSON, but Coins holds a text: parsing succeeds and the conversion
  // to the record fails.
  Prefs().SetString("save_shape", Helper::EncryptDecrypt(R"({"Coins": "many"})"));
  LogCapture logs;
  EXPECT_EQ(SaveManager::LoadOrDefault<TestRecord>("shape"), std::nullopt);
  EXPECT_TRUE(Prefs().HasKey("save_shape_corrupt"));
  EXPECT_EQ(logs.WarningsAndErrors(), 1);
}

TEST_F(SaveManagerTest, RegisteringAnIdAgainReplacesTheEntryAtTheEnd) {
  FakeSaveable a("a", &calls), b("b", &calls), c("c", &calls), a2("a", &calls);
  a.RegisterSaveable();
  b.RegisterSaveable();
  c.RegisterSaveable();
  // Shares the id "a" with the first saveable. The order a, b, c becomes b, c, a: the old entry is
  // dropped and the new one goes to the end, so the count stays at three.
  a2.RegisterSaveable();
  ASSERT_EQ(SaveManager::Saveables().size(), 3u);
  EXPECT_EQ(SaveManager::Saveables().back().Saveable, &a2);
  SaveManager::RequestSave();
  EXPECT_EQ(calls, (Calls{"b", "c", "a"}));
  EXPECT_EQ(calls.size(), 3u);

  calls.clear();
  // Removal goes by the object's address, whereas registering matches by id.
  SaveManager::UnregisterSaveable(&b);
  SaveManager::RequestSave();
  EXPECT_EQ(calls, (Calls{"c", "a"}));
}

TEST_F(SaveManagerTest, APassRaisesPreSavingSavesInOrderThenCallsBack) {
  FakeSaveable a("a", &calls), b("b", &calls);
  a.RegisterSaveable();
  b.RegisterSaveable();
  // Loading a but not b separates being called from being written: both appear in the calls, one
  // in the store.
  SaveManager::Load<TestRecord>("a");
  a.record.Coins = 3;
  Subscription pre(SaveManager::OnPreSaving(), [&] { calls.push_back("pre"); });
  SaveManager::RequestSave([&] { calls.push_back("saved"); });
  EXPECT_EQ(calls, (Calls{"pre", "a", "b", "saved"}));
  EXPECT_EQ(SaveManager::Load<TestRecord>("a")->Coins, 3);
  EXPECT_FALSE(Prefs().HasKey("save_b")) << "b never loaded its record";
  EXPECT_FALSE(SaveManager::IsSaving());
}

TEST_F(SaveManagerTest, SavingSwitchedOffDoesNothingAndDoesNotCallBack) {
  FakeSaveable a("a", &calls);
  a.RegisterSaveable();
  SaveManager::Load<TestRecord>("a");
  Subscription pre(SaveManager::OnPreSaving(), [&] { calls.push_back("pre"); });
  SaveManager::SetAllowSaving(false);
  bool called = false;
  SaveManager::RequestSave([&] { called = true; });
  // An empty list shows that the switch is tested before the pre-saving event, as otherwise "pre"
  // would be in it.
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(called);
  EXPECT_FALSE(Prefs().HasKey("save_a"));
  SaveManager::SetAllowSaving(true);
  SaveManager::RequestSave([&] { called = true; });
  EXPECT_TRUE(called);
}

TEST_F(SaveManagerTest, ARequestDuringAPassIsIgnored) {
  FakeSaveable a("a", &calls);
  a.RegisterSaveable();
  bool innerCalled = false;
  // Without the guard this would recurse without end, since the inner request would call the same
  // Save again. The inner request is dropped together with its callback.
  a.during = [&] { SaveManager::RequestSave([&] { innerCalled = true; }); };
  bool outerCalled = false;
  SaveManager::RequestSave([&] { outerCalled = true; });
  EXPECT_EQ(calls, (Calls{"a"}));
  EXPECT_FALSE(innerCalled);
  EXPECT_TRUE(outerCalled);
}

TEST_F(SaveManagerTest, AFailingSaveableAbortsThePassAndCommitsNothing) {
  FakeSaveable a("a", &calls), b("b", &calls), c("c", &calls);
  for (auto* s : {&a, &b, &c}) {
    s->RegisterSaveable();
    // Needed for the rollback to have something to undo: saving an id that was not loaded writes
    // nothing.
    SaveManager::Load<TestRecord>(s->id);
    s->record.Coins = 1;
  }
  // A good pass first, so the store holds Coins = 1 for the three records and the snapshot is not
  // empty.
  SaveManager::RequestSave();
  const auto before = Prefs().Snapshot();

  a.record.Coins = 2;
  b.record.Coins = 2;
  c.record.Coins = 2;
  b.fail = true;
  calls.clear();
  bool called = false;
  // Caught by hand to compare the message, which shows that the saveable's own exception arrives
  // unwrapped.
  try {
    SaveManager::RequestSave([&] { called = true; });
    ADD_FAILURE() << "the failure must reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk full for b");
  }
  EXPECT_EQ(calls, (Calls{"a", "b"})) << "the saveables after the failing one are not asked";
  EXPECT_FALSE(called);
  EXPECT_FALSE(SaveManager::IsSaving());
  EXPECT_EQ(Prefs().Snapshot(), before) << "a's new record was written inside the pass and must be rolled back";

  b.fail = false;
  SaveManager::RequestSave([&] { called = true; });
  EXPECT_TRUE(called) << "a failed pass never blocks later ones";
  // The records kept their in-memory value 2 through the failed pass, so the next pass writes it
  // without further help.
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(SaveManager::Load<TestRecord>(id)->Coins, 2) << id;
}

TEST_F(SaveManagerTest, AStoreThatFailsToWriteAbortsThePassToo) {
  FakeSaveable a("a", &calls), b("b", &calls);
  a.RegisterSaveable();
  b.RegisterSaveable();
  SaveManager::Load<TestRecord>("a");
  SaveManager::Load<TestRecord>("b");
  Prefs().failWrites = true;
  EXPECT_THROW(SaveManager::RequestSave(), std::runtime_error);
  // The store's refusal surfaces as an exception from a's Save, and b is not reached.
  EXPECT_EQ(calls, (Calls{"a"}));
  // Nothing was stored before the pass, so rolling back means an empty store.
  EXPECT_TRUE(Prefs().Snapshot().empty());
  Prefs().failWrites = false;
  SaveManager::RequestSave();
  EXPECT_TRUE(Prefs().HasKey("save_a"));
  EXPECT_TRUE(Prefs().HasKey("save_b"));
}

TEST_F(SaveManagerTest, ARolledBackPassLeavesTheSqliteFileAsItWas) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("ev_save_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    SqlitePreferenceStore store(dir / "prefs.sqlite");
    // SaveManager now reads and writes through this store instead of the fixture's. The pointer is
    // borrowed, so it has to be replaced once the store is gone.
    PreferenceStore::SetCurrent(&store);
    FakeSaveable a("a", &calls), b("b", &calls);
    a.RegisterSaveable();
    b.RegisterSaveable();
    SaveManager::Load<TestRecord>("a");
    SaveManager::Load<TestRecord>("b");
    a.record.Name = "first";
    SaveManager::RequestSave();
    a.record.Name = "second";
    b.fail = true;
    EXPECT_THROW(SaveManager::RequestSave(), std::runtime_error);
    EXPECT_EQ(SaveManager::Load<TestRecord>("a")->Name, "first");
    // Clears the registry while the saveables it points to still exist, and forgets the loaded ids
    // so that the read after reopening comes from the file.
    SaveManager::ResetState();
  }
  SqlitePreferenceStore reopened(dir / "prefs.sqlite");
  PreferenceStore::SetCurrent(&reopened);
  EXPECT_EQ(SaveManager::Load<TestRecord>("a")->Name, "first");
  // Two keys, save_a and save_b, both from the first pass; the aborted one left no extra entry
  // behind.
  EXPECT_EQ(reopened.Snapshot().size(), 2u);
  // Puts the fixture's store back before the local one goes out of scope.
  PreferenceStore::SetCurrent(&Prefs());
  std::filesystem::remove_all(dir);
}

TEST_F(SaveManagerTest, CombinedSaveFileListsStoredRecordsInLoadOrder) {
  EXPECT_EQ(SaveManager::GetCombinedSaveFile(), "");
  SaveManager::Load<TestRecord>("second");
  // Marked as loaded but without a stored record, so it adds nothing to the combined text, not
  // even an empty line.
  SaveManager::Load<TestRecord>("missing");
  SaveManager::Load<TestRecord>("first");
  SaveManager::Save("first", TestRecord{1, "f", {}});
  SaveManager::Save("second", TestRecord{2, "s", {}});
  const std::string first = nlohmann::json(TestRecord{1, "f", {}}).dump();
  const std::string second = nlohmann::json(TestRecord{2, "s", {}}).dump();
  // The order follows the loads (second, first) and not the saves (first, second). A newline goes
  // before each record, and the JSON is given unscrambled.
  EXPECT_EQ(SaveManager::GetCombinedSaveFile(), "\n" + second + "\n" + first);
}

TEST_F(SaveManagerTest, LegacyDatFilesAreTreatedAsAbsentAndLeftUntouched) {
  auto dir = std::filesystem::temp_directory_path() / ("ev_legacy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The length must be passed: the first byte is zero, and a plain C string would end there and be
  // empty.
  const std::string bytes("\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01", 10);
  for (const char* name : {"resources.dat", "resources.backup"}) std::ofstream(dir / name, std::ios::binary) << bytes;
  SaveManager::SetPersistentDataPath(dir);
  LogCapture logs;
  EXPECT_EQ(SaveManager::LoadOrDefault<TestRecord>("resources"), std::nullopt);
  EXPECT_EQ(logs.WarningsAndErrors(), 0);
  // The old file is mentioned in the log, but below warning level.
  EXPECT_TRUE(logs.Contains("resources.dat"));
  EXPECT_FALSE(SaveManager::HasSaveFile("resources"));
  for (const char* name : {"resources.dat", "resources.backup"}) {
    std::ifstream in(dir / name, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, bytes) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ev

namespace ev {
namespace {

TEST_F(SaveManagerTest, ASaveableRemovedDuringThePassIsNotCalled) {
  FakeSaveable a("a", &calls);
  // Held by pointer so that it can be destroyed in mid-pass.
  auto b = std::make_unique<FakeSaveable>("b", &calls);
  FakeSaveable c("c", &calls);
  a.RegisterSaveable();
  b->RegisterSaveable();
  c.RegisterSaveable();
  // a's save tears down the manager behind b, which leaves the registry as it goes.
  a.during = [&] {
    // Leaves the registry before it is destroyed, because the registry holds a bare pointer.
    SaveManager::UnregisterSaveable(b.get());
    b.reset();
  };
  SaveManager::RequestSave();
  // The pass has to look at the current registry as it goes: calling from a list copied at the
  // start would reach the destroyed b, and a shifted index could skip c.
  EXPECT_EQ(calls, (Calls{"a", "c"}));
}

}  // namespace
}  // namespace ev
