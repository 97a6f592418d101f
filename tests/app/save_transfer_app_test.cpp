// --export-save and --import-save on whole headless runs of the game, on SQLite stores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_app.h"
#include "app/headless_runner.h"
#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "engine/store_restart.h"
#include "engine/time.h"
#include "core/helper.h"
#include "core/save_transfer.h"
#include "engine/app_options.h"
#include "engine/log.h"
#include "engine/preference_store.h"

namespace ev {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A player far into the game: prestiged twice, researched, chests opened, in the third zone.
const char* kLateGame = R"([
 {"at": 0.5, "grant": {"RT_SoftCurrency": 5e12, "RT_HardCurrency": 50000, "RT_EXP_Strength": 5e7, "RT_EXP_Mining": 2e6,
                       "RT_EXP_Crafting": 2e6, "RT_Chest_Wooden": 5, "RT_Chest_Iron": 2, "RT_Ore_Copper": 1000}},
 {"at": 1.0, "prestige": "SKT_Strength"},
 {"at": 1.5, "prestige": "SKT_Mining"},
 {"at": 2.0, "grant": {"RT_EXP_Strength": 5e7}},
 {"at": 2.5, "research": "STR_Whetstone", "times": 5},
 {"at": 3.0, "open_all": true},
 {"at": 3.5, "zone": 2, "force": true},
 {"at": 4.0, "idle": true}
])";

// Each test gets a folder of its own under the system's temporary directory, with one subfolder
// for each simulated player. Options names the subfolder, Run plays it headless and hands back the
// report, and StoreOf reads the SQLite store the run left behind. Two runs given the same
// subfolder therefore continue one player's progress, which is how a test builds up progress first
// and imports over it later.
class SaveTransferAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders. The folder is still emptied first, because a run that died before TearDown can
    // leave one behind under a reused id.
    root = fs::temp_directory_path() / ("ev_transfer_app_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "late.json") << kLateGame;
  }
  void TearDown() override { fs::remove_all(root); }

  AppOptions Options(const std::string& dir, double seconds) {
    AppOptions o;
    o.headless = true;
    o.quiet = true;
    // A fixed seed, so that two runs from equal stores can be compared value by value.
    o.seed = 5;
    o.gameSeconds = seconds;
    o.dataDir = root / dir;
    o.report = root / (dir + "-report.json");
    return o;
  }
  json Run(const AppOptions& o, int expectedExit = 0) {
    // The old report goes first, since runs on the same subfolder share a report path: a run that
    // wrote none would otherwise be judged by its predecessor's. A missing or malformed report
    // parses to a discarded value instead of throwing, because exceptions are switched off in the
    // parse call.
    fs::remove(*o.report);
    EXPECT_EQ(RunHeadless(o), expectedExit);
    std::ifstream in(*o.report);
    return json::parse(in, nullptr, false);
  }
  // Plays the late game into `dir` and exports it.
  fs::path LateGame(const std::string& dir) {
    AppOptions o = Options(dir, 0);
    o.script = root / "late.json";
    o.waves = 1;
    o.exportSave = root / (dir + "-export.txt");
    Run(o);
    return *o.exportSave;
  }
  std::map<std::string, PreferenceStore::Value> StoreOf(const std::string& dir) {
    // Opens the database file directly, so call it only once the run on that folder has returned.
    SqlitePreferenceStore store(root / dir / "prefs.sqlite");
    return store.Snapshot();
  }
  static std::string Read(const fs::path& f) {
    std::ifstream in(f);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path root;
};

TEST_F(SaveTransferAppTest, ALateGameSaveRoundTripsToTheSameReport) {
  const fs::path exported = LateGame("original");
  // The imported copy starts on a folder of its own with the same simulated clock.
  fs::create_directories(root / "copy");
  fs::copy_file(root / "original" / "headless-clock.txt", root / "copy" / "headless-clock.txt");
  // This copy is taken before either run below, so both start from the state the export was made
  // from, and "original" itself is not played any further.
  fs::copy(root / "original", root / "continued", fs::copy_options::recursive);

  AppOptions copy = Options("copy", 20);
  copy.importSave = exported;
  copy.idle = true;
  AppOptions continued = Options("continued", 20);
  continued.idle = true;
  const json fromImport = Run(copy), fromOriginal = Run(continued);
  ASSERT_FALSE(fromOriginal.is_discarded());
  // Guards against an empty success: had the script's prestige steps not taken effect, two nearly
  // fresh games could match and prove little about a late save.
  ASSERT_GE(fromOriginal["tracks"]["SKT_Strength"]["prestige"].get<int>(), 1) << "the save is a late one";
  EXPECT_EQ(fromImport, fromOriginal) << "imported:\n" << fromImport.dump(1) << "\noriginal:\n" << fromOriginal.dump(1);
  // The report covers only what it prints. Comparing the whole stores also catches a record that
  // came over wrongly without showing there.
  EXPECT_EQ(StoreOf("copy"), StoreOf("continued"));
}

TEST_F(SaveTransferAppTest, AnExportWithOneByteChangedIsRefusedAndTheStoreIsUnchanged) {
  const std::string text = Read(LateGame("source"));
  Run(Options("player", 10));  // a player with progress of their own
  // Taken once, before the loop, so every round is held against the same progress and a change
  // slipped in by an earlier refused import would still show in later rounds.
  const auto before = StoreOf("player");
  for (size_t at : {size_t{3}, size_t{16}, size_t{20}, text.size() / 2, text.size() - 3}) {
    std::string changed = text;
    // Makes sure the byte really differs: an 'A' becomes 'Q', while a 'Q' becomes 'R' rather than
    // staying as it was.
    changed[at] = changed[at] == 'Q' ? 'R' : 'Q';
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the run reads the file.
    std::ofstream(root / "changed.txt") << changed;
    AppOptions o = Options("player", 10);
    o.importSave = root / "changed.txt";
    LogCapture logs;
    EXPECT_EQ(RunHeadless(o), 1) << "byte " << at;
    EXPECT_TRUE(logs.Contains("Nothing was changed.")) << "byte " << at;
    EXPECT_EQ(StoreOf("player"), before) << "byte " << at;
  }
  EXPECT_FALSE(fs::exists(root / "player" / "kept-aside")) << "a refused import keeps nothing aside: nothing changed";
}

TEST_F(SaveTransferAppTest, ABrokenRecordInAnImportFallsBackAloneAndTheProgressBeforeIsKeptAside) {
  // The late game's export with its hero record gone bad.
  const auto good = SaveTransfer::CheckFile(LateGame("source"));
  ASSERT_TRUE(good.ok());
  // The bad file is made by loading the good save into a memory store, spoiling one record and
  // exporting again. The export is thus well formed as a whole and passes the import's check,
  // unlike the changed bytes of the test above; only the content of one record is bad.
  MemoryPreferenceStore store;
  ASSERT_TRUE(SaveTransfer::Apply(*good.save, store));
  // The text goes through the same transformation as a real record, so it reads back cleanly and
  // then fails as JSON: the array is never closed.
  store.SetString("save_heroes", Helper::EncryptDecrypt("{\"Heroes\": [truncated"));
  ASSERT_TRUE(SaveTransfer::WriteTextFile(root / "broken-export.txt", SaveTransfer::Export(store)));

  Run(Options("player", 5));
  const auto before = StoreOf("player");
  AppOptions o = Options("player", 5);
  o.importSave = root / "broken-export.txt";
  LogCapture logs;
  const json report = Run(o);
  EXPECT_TRUE(logs.Contains("Stored record heroes")) << "the hero roster meets its broken record as it would its own";
  // The player's own run had no script and so no prestige step, which means this value has to come
  // from the import.
  EXPECT_GE(report["tracks"]["SKT_Strength"]["prestige"].get<int>(), 1) << "the other records came over";
  // Fatal on purpose, as the directory iterator below throws if the folder does not exist.
  ASSERT_TRUE(fs::exists(root / "player" / "kept-aside"));
  int kept = 0;
  for (const auto& f : fs::directory_iterator(root / "player" / "kept-aside")) {
    ++kept;
    // The copy kept aside is itself a complete export, so it has to pass the same check as a file
    // given to --import-save.
    const auto back = SaveTransfer::CheckFile(f.path());
    ASSERT_TRUE(back.ok()) << back.message;
    EXPECT_EQ(back.save->values, before) << "the copy kept aside is the progress the import replaced";
  }
  EXPECT_EQ(kept, 1);
}

// A store change asked during a frame lands after it, on a scene built afresh: the new
// managers read the changed store and the old scene never writes over it.
TEST_F(SaveTransferAppTest, ARestartOverAChangedStoreBuildsTheGameFromIt) {
  AppOptions o = Options("restart", 0);
  // With the store in memory there is no file for StoreOf to open, so this test reads it through
  // app.Prefs().
  o.memoryStore = true;
  GameApp app(o);
  app.Init();
  for (int i = 0; i < 30; ++i) app.Frame(1.0 / 60);
  // Export reads the store and not the running managers, so a save is asked for before it.
  SaveManager::RequestSave();
  const std::string freshStart = SaveTransfer::Export(app.Prefs());

  ResourceType* gold = app.Assets().Get<ResourceType>("RT_SoftCurrency");
  ASSERT_TRUE(gold);
  // The gold is added and a save requested, so that both the running manager and the store are
  // meant to carry it. The restart then has to get rid of it in both places.
  ResourceManager::Ins()->AddResource(gold, 1e9, true, false, false);
  SaveManager::RequestSave();
  const double timeBefore = Time::time;
  // Kept only to compare addresses after the restart; the old scene must not be reached through it
  // once the frame below has run.
  Scene* before = &app.GetScene();

  // The callback runs later, inside the next Frame, and captures by reference, so freshStart has
  // to stay alive until then.
  StoreRestart::Ask([&](PreferenceStore& store) { SaveTransfer::Apply(*SaveTransfer::Check(freshStart).save, store); },
                    "Main", "test");
  app.Frame(1.0 / 60);
  EXPECT_FALSE(StoreRestart::Pending());
  EXPECT_NE(&app.GetScene(), before);
  EXPECT_EQ(app.GetScene().Name(), "Main");
  EXPECT_GE(Time::time, timeBefore) << "the clocks run on";
  ASSERT_TRUE(ResourceManager::Ins());
  // Ins() is asked again because the restart builds new managers. The check is an upper bound and
  // not an exact amount, which leaves room for gold earned in the frames played.
  EXPECT_LT(ResourceManager::Ins()->GetAmount(gold), 1e9) << "the ledger was read from the replaced store";
  // Half a second more of play and a regular quit give a leftover of the old scene the chance to
  // write the billion back, which the checks below would then find.
  for (int i = 0; i < 30; ++i) app.Frame(1.0 / 60);
  ASSERT_TRUE(app.Quit());
  EXPECT_LT(ResourceManager::Ins()->GetAmount(gold), 1e9);
  const auto saved = SaveTransfer::Check(SaveTransfer::Export(app.Prefs()));
  ASSERT_TRUE(saved.ok());
  // Records are stored as transformed text, and EncryptDecrypt is its own inverse here: the hero
  // record above is written with the same call that reads this one.
  const json ledger = json::parse(Helper::EncryptDecrypt(std::get<std::string>(saved.save->values.at("save_resources"))));
  EXPECT_EQ(ledger.dump().find("1000000000"), std::string::npos) << ledger.dump();
}

}  // namespace
}  // namespace ev
