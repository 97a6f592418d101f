/*
 * Plays the game headless inside the test process, in a temporary folder, and judges each run by
 * the JSON report it leaves. A Keeper component, put into the scene through a game module, saves
 * its seconds, run count, first roll and save time through SaveManager; the tests read that record
 * back from the report. Runs that share a data folder continue one another, so the order of Run
 * calls matters. The global settings change how the keeper behaves in the next run and are reset
 * around each test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app_options.h"
#include "app/game_app.h"
#include "app/headless_runner.h"
#include "core/helper.h"
#include "core/save_manager.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/wall_clock.h"

namespace ev {

// The record of a small keeper that lives in the game scene of this test program only.
struct KeeperRecord {
  double Seconds = 0;  // game seconds played over all runs
  int Runs = 0;        // runs that loaded this record
  int FirstRoll = -1;  // the first random roll of the first run
  // The wall clock at the last save, as UTC text; the tests parse it to measure how far the clock
  // moved.
  std::string LastSaved;
};
// A field missing from the stored JSON takes its default from KeeperRecord instead of failing the
// load.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KeeperRecord, Seconds, Runs, FirstRoll, LastSaved)

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// What the test asks of the keeper in the next run.
struct KeeperSettings {
  bool failSave = false;
  bool pauseTime = false;
};
// A global, because the keeper is created inside RunHeadless, where a test has no pointer to it.
KeeperSettings settings;

class Keeper : public Component, public ISaveable {
 public:
  void Awake() override {
    record = SaveManager::LoadOrDefault<KeeperRecord>("apptest_keeper").value_or(KeeperRecord{});
    // Kept apart from the record so that repeated saves do not add the same time twice: with 10
    // stored, saves at 2 and 5 seconds write 12 and 15.
    earlier = record.Seconds;
    ++record.Runs;
    // A negative value means no roll yet, so later runs keep the roll of the first; the draw makes
    // the run's seed visible in the record.
    if (record.FirstRoll < 0) record.FirstRoll = Random::Range(0, 1000000);
    RegisterSaveable();
  }
  // Holds the game paused the way a pause panel would.
  void Update() override {
    if (settings.pauseTime) Time::timeScale = 0;
  }
  // The manager was given a pointer to this component, so it must be taken back before the
  // component is gone.
  void OnDestroy() override { SaveManager::UnregisterSaveable(this); }
  void Save() override {
    // Thrown before the record is touched or handed to SaveManager.
    if (settings.failSave) throw std::runtime_error("keeper cannot save");
    record.Seconds = earlier + Time::time;
    record.LastSaved = FormatUtc(WallClock::Current().UtcNow());
    SaveManager::Save("apptest_keeper", record);
  }
  void RegisterSaveable() override { SaveManager::RegisterSaveable(this, "apptestKeeper"); }

 private:
  KeeperRecord record;
  double earlier = 0;
};

const std::vector<GameModule> kKeeperModule = {
    {"app test keeper", [](GameSceneBuilder& b) { b.GetScene().CreateNode("AppTestKeeper")->AddComponent<Keeper>(); }}};

class HeadlessAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = {};
    // The process id and test name keep test programs running side by side out of each other's
    // folders.
    root = fs::temp_directory_path() /
           ("ev_app_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    settings = {};
    fs::remove_all(root);
  }

  // The same dataDir name continues the earlier run's store, and another name starts an empty one.
  // The report path is shared, so each run replaces the last report.
  AppOptions Options(double seconds, const std::string& dataDir = "data") {
    AppOptions o;
    o.headless = true;
    o.quiet = true;
    o.gameSeconds = seconds;
    o.dataDir = root / dataDir;
    o.report = root / "report.json";
    return o;
  }
  json Run(const AppOptions& o, int expectedExit = 0) {
    // The old report goes first; otherwise a run that wrote none would be judged by its
    // predecessor's.
    fs::remove(*o.report);
    EXPECT_EQ(RunHeadless(o, kKeeperModule), expectedExit);
    std::ifstream in(*o.report);
    // With exceptions off, a missing or broken report parses to a discarded value, which the next
    // check turns into a test failure.
    json j = json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "report missing or not JSON";
    return j;
  }
  // Hides the Keeper class inside the fixture. Indexing a const json requires the key to exist, so
  // the report must hold this record.
  static const json& Keeper(const json& report) { return report["records"]["apptest_keeper"]; }
  fs::path root;
};

TEST_F(HeadlessAppTest, ASecondRunContinuesFromTheSavedState) {
  json first = Run(Options(10));
  ASSERT_TRUE(first.contains("prefs"));
  EXPECT_NEAR(Keeper(first)["Seconds"].get<double>(), 10, 1e-6);
  EXPECT_EQ(Keeper(first)["Runs"], 1);

  json second = Run(Options(5));
  EXPECT_NEAR(Keeper(second)["Seconds"].get<double>(), 15, 1e-6);
  EXPECT_EQ(Keeper(second)["Runs"], 2);
  EXPECT_EQ(Keeper(second)["FirstRoll"], Keeper(first)["FirstRoll"]);
  // The simulated wall clock carries on where the first run stopped.
  auto t1 = ParseUtc(Keeper(first)["LastSaved"].get<std::string>());
  auto t2 = ParseUtc(Keeper(second)["LastSaved"].get<std::string>());
  ASSERT_TRUE(t1 && t2);
  EXPECT_NEAR(SecondsBetween(*t1, *t2), 5.0, 0.05);
  EXPECT_NEAR(SecondsBetween(SimulatedWallClock::DefaultStart(), *t1), 10.0, 0.05);
}

TEST_F(HeadlessAppTest, TheSameSeedGivesTheSameRun) {
  // Separate folders, so each run draws its own first roll instead of loading one.
  auto a = Options(1, "a");
  auto b = Options(1, "b");
  auto c = Options(1, "c");
  a.seed = b.seed = 7;
  c.seed = 8;
  const json ra = Run(a), rb = Run(b), rc = Run(c);
  // Compares the save times too, which can match because the wall clock is simulated.
  EXPECT_EQ(ra["records"], rb["records"]);
  EXPECT_NE(Keeper(ra)["FirstRoll"], Keeper(rc)["FirstRoll"]);
}

// Everything process-wide (shared generators, zone index, services, Time) is put back before
// a run: the second of two same-seed runs in one process plays the same game as the first.
TEST_F(HeadlessAppTest, TwoSameSeedRunsOfAWholeWaveInOneProcessGiveTheSameReport) {
  auto once = [&](const std::string& dir) {
    AppOptions o = Options(0, dir);
    o.waves = 1;
    o.idle = true;
    o.seed = 7;
    o.memoryStore = true;
    json r = Run(o);
    // The platform section is left out of the comparison; the rest of the two reports must match.
    r.erase("platform");
    return r;
  };
  json first = once("first");
  json second = once("second");
  ASSERT_TRUE(first.contains("waves"));
  // Without a finished wave, two runs in which nothing happened would also compare equal.
  EXPECT_GE(first["waves"].value("results", 0), 1) << first["waves"].dump();
  EXPECT_EQ(first, second) << "first:\n" << first.dump(1) << "\nsecond:\n" << second.dump(1);
}

TEST_F(HeadlessAppTest, ACorruptedRecordWarnsFallsBackAndKeepsTheOldText) {
  // Creates the row that the UPDATE below overwrites.
  Run(Options(3));
  const std::string garbage = "{\"Seconds\": 3, trunc";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "data" / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE prefs SET value = ?1 WHERE key = 'save_apptest_keeper'", -1, &st, nullptr);
    // Put through the same transform as stored values, so the load gets readable text that is
    // cut-off JSON; the report later shows that text again.
    const std::string scrambled = Helper::EncryptDecrypt(garbage);
    sqlite3_bind_text(st, 1, scrambled.data(), static_cast<int>(scrambled.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so the count proves that the record
    // was really hit.
    ASSERT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
  }
  LogCapture logs;
  json report = Run(Options(2));
  EXPECT_TRUE(logs.Contains("Stored record apptest_keeper is unreadable"));
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 2, 1e-6) << "started again from defaults";
  // The count restarts at 0 and Awake raises it to 1; a record that had survived would give 2.
  EXPECT_EQ(Keeper(report)["Runs"], 1);
  EXPECT_EQ(report["records"]["apptest_keeper_corrupt"], garbage) << "the old text is kept";
}

TEST_F(HeadlessAppTest, APreferenceFileThatIsNotADatabaseIsMovedAsideAndPlayGoesOn) {
  fs::create_directories(root / "data");
  // Plain text without the SQLite file header, so the file cannot be read as a database.
  std::ofstream(root / "data" / "prefs.sqlite") << std::string(2048, '#');
  LogCapture logs;
  json report = Run(Options(2));
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 2, 1e-6);
  EXPECT_TRUE(logs.Contains("moved it aside"));
  int asides = 0;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (auto& e : fs::directory_iterator(root / "data"))
    if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) ++asides;
  EXPECT_EQ(asides, 1);
  EXPECT_NEAR(Keeper(Run(Options(1)))["Seconds"].get<double>(), 3, 1e-6) << "the fresh file keeps what was saved";
}

TEST_F(HeadlessAppTest, AScriptAdvancesTheClockAndQuits) {
  auto o = Options(60);
  o.script = root / "script.json";
  // The quit at 4 is listed first, yet the earlier entries must still take effect: times decide,
  // not list order.
  std::ofstream(*o.script) << R"([{"at": 4, "quit": true}, {"at": 1, "advance_clock": 3600},
                                  {"at": 2, "tap": [0.5, 0.5]}, {"at": 3, "key": "Escape"}])";
  json report = Run(o);
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 4, 1e-6) << "quit at 4 game seconds, not 60";
  auto t = ParseUtc(Keeper(report)["LastSaved"].get<std::string>());
  ASSERT_TRUE(t);
  // 4 seconds played plus the jump of 3600; the jump moves the wall clock but not the keeper's
  // game seconds.
  EXPECT_NEAR(SecondsBetween(SimulatedWallClock::DefaultStart(), *t), 3604.0, 0.05);
}

// Forward is time away, back is its own command; a wrong sign, a non-number or an absurd jump
// moves nothing or is held to ten years, each with a warning.
TEST_F(HeadlessAppTest, ClockJumpsAreTakenHeldOrRefused) {
  struct Case {
    const char* entry;
    double moved;         // seconds the clock moved beyond the 2 played
    const char* warning;  // a fragment of a warning expected ("" for none)
    int warnings;         // how many the script gives
  };
  const double tenYears = SimulatedWallClock::kMaxAdvanceSeconds;
  for (const Case& c : {Case{R"("advance_clock": 3600)", 3600, "", 0},
                        Case{R"("advance_clock": -86400)", 0, "advance_clock -86400 is not a number of seconds (0 or more)", 1},
                        Case{R"("advance_clock": "soon")", 0, "is not a number of seconds (0 or more)", 1},
                        Case{R"("advance_clock": 1e18)", tenYears, "held to that", 1},
                        Case{R"("clock_back": 86400)", -86400, "clock_back sets the clock back by 86400", 1},
                        Case{R"("clock_back": -5)", 0, "clock_back -5 is not a number of seconds (0 or more)", 1},
                        Case{R"("clock_back": 1e18)", -tenYears, "held to that", 2}}) {
    SCOPED_TRACE(c.entry);
    // Each case needs an empty store, or the clock would carry on from the previous case instead
    // of DefaultStart.
    fs::remove_all(root / "data");
    auto o = Options(60);
    o.script = root / "script.json";
    std::ofstream(*o.script) << std::string(R"([{"at": 2, "quit": true}, {"at": 1, )") + c.entry + "}]";
    LogCapture logs;
    json report = Run(o);
    auto t = ParseUtc(Keeper(report)["LastSaved"].get<std::string>());
    ASSERT_TRUE(t);
    // Setting the clock back by 86400 leaves it at 2 - 86400 = -86398 seconds from the start.
    EXPECT_NEAR(SecondsBetween(SimulatedWallClock::DefaultStart(), *t), 2 + c.moved, 0.05);
    int clockWarnings = 0;
    for (auto& l : logs.Lines())
      if (l.level == "warning" && l.text.rfind("Script: ", 0) == 0) ++clockWarnings;
    if (*c.warning) {
      EXPECT_TRUE(logs.Contains(c.warning));
    }
    EXPECT_EQ(clockWarnings, c.warnings);
  }
}

TEST_F(HeadlessAppTest, ABrokenScriptOnlyWarns) {
  auto o = Options(2);
  o.script = root / "script.json";
  // Valid JSON, but an object where a list of entries is expected.
  std::ofstream(*o.script) << R"({"at": 1})";
  LogCapture logs;
  json report = Run(o);
  EXPECT_TRUE(logs.Contains("is not a JSON list; playing without input"));
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 2, 1e-6);
}

TEST_F(HeadlessAppTest, AFailedSaveIsReportedAndTheOldStateKept) {
  Run(Options(2));
  settings.failSave = true;
  LogCapture logs;
  json report = Run(Options(2), 1);
  EXPECT_TRUE(logs.Contains("keeper cannot save"));
  // The report shows the stored 2 seconds of the first run; a saved second run would have made it
  // 4.
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 2, 1e-6) << "the failed pass committed nothing";
}

TEST_F(HeadlessAppTest, APausedGameStillEnds) {
  // Game time stops after the first update, so the run's end cannot depend on Time::time reaching
  // 3.
  settings.pauseTime = true;
  json report = Run(Options(3));
  EXPECT_LT(Keeper(report)["Seconds"].get<double>(), 0.1) << "paused after its first frame";
}

TEST_F(HeadlessAppTest, AMemoryStoreWritesNothingToTheDataFolder) {
  auto o = Options(1);
  o.memoryStore = true;
  json report = Run(o);
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 1, 1e-6);
  EXPECT_FALSE(fs::exists(root / "data" / "prefs.sqlite"));
}

}  // namespace
}  // namespace ev

namespace ev {
namespace {

TEST_F(HeadlessAppTest, AnUnwritableDataFolderPlaysOnInMemory) {
  // A regular file in the parent's place makes it impossible to create the data folder beneath it.
  std::ofstream(root / "blocker") << "a file where the data folder should be";
  LogCapture logs;
  json report = Run(Options(2, "blocker/data"));
  EXPECT_TRUE(logs.Contains("settings and progress will not be saved"));
  EXPECT_NEAR(Keeper(report)["Seconds"].get<double>(), 2, 1e-6) << "the session's state is still reported";
  std::ifstream in(root / "blocker");
  // The file in the way must keep its content; the fallback may not replace it with a folder.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "a file where the data folder should be");
}

}  // namespace
}  // namespace ev
