// The preference file under fault: a process killed inside save passes, a lock held by
// another program, a second copy of the game, a write-protected file, a full disk, a
// database of another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "app/game_app.h"
#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "engine/data_folder_lock.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui/text.h"
#include "faults/fault_fixture.h"
#include "ui/hud/game_hud.h"
#include "ui/title_screen.h"

namespace ev::faults {
namespace {

// ------------------------------------------------------------------ helpers

// A pipe from a child process; the child writes small numbers, the parent reads them.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void ChildSide() { CloseEnd(0); }
  void ParentSide() { CloseEnd(1); }
  void Send(int v) { (void)!::write(fd[1], &v, sizeof v); }
  // false at the end of the stream (the child is gone).
  bool Receive(int& v) { return ::read(fd[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v); }

 private:
  void CloseEnd(int i) {
    ::close(fd[i]);
    fd[i] = -1;
  }
  int fd[2] = {-1, -1};
};

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// ------------------------------------------------------------------ kill inside a save pass

// Stamps its record with the number of the pass; can kill its process just before writing.
struct Stamp : ISaveable {
  Stamp(std::string i, const int* p) : id(std::move(i)), pass(p) {}
  std::string id;
  const int* pass;
  int killAtPass = -1;
  void Save() override {
    if (*pass == killAtPass) ::raise(SIGKILL);
    SaveManager::SaveJson(id, json{{"pass", *pass}, {"pad", std::string(3000, 'x')}});
  }
  void RegisterSaveable() override { SaveManager::RegisterSaveable(this, id); }
};

const std::vector<std::string> kStamps = {"one", "two", "three", "four", "five"};

// Child: save passes one after another, each acknowledged once it returned; killed either
// by a stamp (victim, at pass killPass) or by the parent at any moment.
[[noreturn]] void SavePasses(const fs::path& file, Pipe& acks, int victim, int killPass) {
  acks.ChildSide();
  SqlitePreferenceStore store(file);
  PreferenceStore::SetCurrent(&store);
  SaveManager::ResetState();
  int pass = 0;
  std::vector<std::unique_ptr<Stamp>> stamps;
  for (const std::string& id : kStamps) {
    stamps.push_back(std::make_unique<Stamp>(id, &pass));
    SaveManager::LoadJson(id);
    stamps.back()->RegisterSaveable();
  }
  if (auto j = SaveManager::LoadJson("one")) pass = (*j)["pass"].get<int>();
  if (victim >= 0) stamps[static_cast<size_t>(victim)]->killAtPass = pass + killPass;
  for (int i = 0; i < 100000; ++i) {
    ++pass;
    SaveManager::RequestSave();
    acks.Send(pass);
  }
  ::_exit(0);
}

// Every record holds the same pass, and that pass is the last acknowledged or the next one.
void ExpectOldOrNew(const fs::path& file, int lastAck) {
  Store s = ReadStore(file);
  std::set<int> passes;
  for (const std::string& id : kStamps) {
    ASSERT_TRUE(s.count("save_" + id)) << id;
    passes.insert(Unscramble(s.at("save_" + id))["pass"].get<int>());
  }
  ASSERT_EQ(passes.size(), 1u) << "a mixed store: records of different passes";
  const int stored = *passes.begin();
  EXPECT_TRUE(stored == lastAck || stored == lastAck + 1) << "stored " << stored << ", acknowledged " << lastAck;
}

TEST(SaveKill, AProcessKilledInsideSavePassesLeavesOldOrNewNeverMixed) {
  TempFolder folder("kill");
  const fs::path file = folder / "prefs.sqlite";
  int lastAck = 0;
  // Killed by its own stamps: before the first record, between records, before the commit.
  for (int victim : {0, 2, 4}) {
    Pipe acks;
    const pid_t pid = ::fork();
    if (pid == 0) SavePasses(file, acks, victim, 3);
    acks.ParentSide();
    int v;
    while (acks.Receive(v)) lastAck = v;
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ExpectOldOrNew(file, lastAck);
  }
  // Killed from outside at random moments: mostly inside SQLite's commit.
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    Pipe acks;
    const pid_t pid = ::fork();
    if (pid == 0) SavePasses(file, acks, -1, 0);
    acks.ParentSide();
    const int passes = 2 + static_cast<int>(rng() % 20);
    int v = 0;
    for (int i = 0; i < passes && acks.Receive(v); ++i) lastAck = v;
    ::usleep(rng() % 3000);
    ::kill(pid, SIGKILL);
    while (acks.Receive(v)) lastAck = v;
    WaitFor(pid);
    ExpectOldOrNew(file, lastAck);
  }
  EXPECT_GT(lastAck, 12) << "the passes went on across the kills";
}

// ------------------------------------------------------------------ a lock held elsewhere

TEST(StoreLock, AWriteLockHeldElsewhereNeverMakesAFrameWaitAndSavingResumes) {
  TempFolder folder("lock");
  PlayOn(folder.Path(), 120);
  const fs::path file = folder / "prefs.sqlite";
  const json before = Unscramble(ReadStore(file).at("save_resources"));

  Pipe ready, release;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ready.ChildSide();
    release.ParentSide();  // the child reads from release
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    ready.Send(rc);
    int v;
    release.Receive(v);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::_exit(0);
  }
  ready.ParentSide();
  release.ChildSide();
  int rc = -1;
  ASSERT_TRUE(ready.Receive(rc));
  ASSERT_EQ(rc, SQLITE_OK);

  LogCapture logs;
  {
    GameApp app(HeadlessOn(folder.Path()));
    app.Init();
    auto* store = dynamic_cast<SqlitePreferenceStore*>(&app.Prefs());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->ReadTheFile()) << "a returning player is read, not started as new";
    EXPECT_EQ(app.Prefs().Get("save_resources"), ReadStore(file).at("save_resources")) << "read whole";
    ResourceManager* rm = ResourceManager::Ins();
    ASSERT_TRUE(rm && rm->RT_SoftCurrency);
    for (int frame = 0; frame < 600; ++frame) {
      app.Frame(1.0 / 60);
      if (frame % 60 == 0) {
        rm->AddResource(rm->RT_SoftCurrency, 1000, true, false, false);
        SaveManager::RequestSave();  // a wave end's pass
      }
    }
    EXPECT_GT(store->LockEncounters(), 0) << "the lock was met";
    EXPECT_EQ(store->WaitedMilliseconds(), 0) << "no frame waited on it";
    EXPECT_GT(store->PendingWrites(), 0u) << "the changes wait in memory";
    EXPECT_EQ(Unscramble(ReadStore(file).at("save_resources")), before) << "the file keeps its last good state";
    EXPECT_EQ(logs.Count("is locked by another program"), 1) << "one warning, not one a pass";

    release.Send(1);
    WaitFor(pid);
    SaveManager::RequestSave();
    EXPECT_EQ(store->PendingWrites(), 0u);
    EXPECT_TRUE(logs.Contains("is written again"));
    const json after = Unscramble(ReadStore(file).at("save_resources"));
    EXPECT_NE(after, before) << "the progress kept in memory reached the file";
    app.Quit();
  }
}

TEST(StoreLock, ASecondCopyOfTheGameReadsTheFolderButNeverWritesIt) {
  TempFolder folder("second");
  const fs::path file = folder / "prefs.sqlite";
  SqlitePreferenceStore first(file);
  first.SetString("save_resources", "progress of the first copy");
  LogCapture logs;
  {
    SqlitePreferenceStore second(file);
    EXPECT_TRUE(logs.Contains("Another copy of the game is using"));
    EXPECT_EQ(second.GetString("save_resources"), "progress of the first copy") << "not a new player";
    EXPECT_FALSE(second.IsPersistent());
    second.SetString("save_resources", "progress of the second copy");
    second.BeginTransaction();
    second.SetInt("playTime", 5);
    second.Commit();
  }
  EXPECT_EQ(ReadStore(file).at("save_resources"), PreferenceStore::Value{"progress of the first copy"});
  first.SetString("save_resources", "the first copy saves on");
  EXPECT_EQ(ReadStore(file).at("save_resources"), PreferenceStore::Value{"the first copy saves on"});
}

// What the window shows of the folder's owner: the title's status line and a line on the game
// screen, only while another copy holds the folder; that copy's clock file is left alone too.
TEST(StoreLock, TheWindowSaysWhenAnotherCopyHoldsTheFolder) {
  TempFolder folder("window");
  PlayOn(folder.Path(), 60);
  std::ifstream clockIn(folder / "headless-clock.txt");
  std::string clockBefore;
  std::getline(clockIn, clockBefore);
  ASSERT_FALSE(clockBefore.empty());
  struct Shown {
    std::string status;
    bool gameLine = false;
  };
  auto look = [&] {
    Shown shown;
    for (const char* scene : {"Title", "Main"}) {
      AppOptions o = HeadlessOn(folder.Path());
      o.startScene = scene;
      GameApp app(o);
      app.Init();
      for (int i = 0; i < 3; ++i) app.Frame(1.0 / 60);
      if (auto* status = app.GetScene().FindObjectOfType<TitleStatus>()) {
        shown.status = status->GetComponent<Text>()->text;
      }
      if (auto* hud = app.GetScene().FindObjectOfType<GameHud>()) {
        shown.gameLine = shown.gameLine || hud->GetNode().Find("HeldElsewhere") != nullptr;
      }
      app.Quit();
    }
    return shown;
  };
  const Shown alone = look();
  EXPECT_NE(alone.status.find("Welcome back"), std::string::npos) << alone.status;
  EXPECT_FALSE(alone.gameLine);

  SqlitePreferenceStore owner(folder / "prefs.sqlite");
  ASSERT_FALSE(owner.HeldByAnotherCopy());
  std::ifstream again(folder / "headless-clock.txt");
  std::string clockOwned;
  std::getline(again, clockOwned);
  const Shown second = look();
  EXPECT_NE(second.status.find("Another copy of the game has this vault open"), std::string::npos) << second.status;
  EXPECT_TRUE(second.gameLine) << "the game screen says it too";
  std::ifstream after(folder / "headless-clock.txt");
  std::string clockAfter;
  std::getline(after, clockAfter);
  EXPECT_EQ(clockAfter, clockOwned) << "the second copy leaves the clock file to the owner";
}

// ------------------------------------------------------------------ files that cannot be written

// Runs fn in a child process as a user without the right to write root's files (the tests
// run as root in CI, and root writes anything). fn's result is the child's exit code.
int AsUnprivileged(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(fn());
  }
  const int status = WaitFor(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

TEST(StoreFiles, AWriteProtectedFileIsReadAndPlayGoesOnWithOneWarning) {
  TempFolder folder("readonly");
  PlayOn(folder.Path(), 60);
  const fs::path file = folder / "prefs.sqlite";
  const Store before = ReadStore(file);
  ::chmod(folder.Path().c_str(), 0777);  // the folder is the player's; the file is not writable
  ::chmod(file.c_str(), 0444);
  const int result = AsUnprivileged([&] {
    LogCapture logs;
    GameApp app(HeadlessOn(folder.Path()));
    app.Init();
    auto* store = dynamic_cast<SqlitePreferenceStore*>(&app.Prefs());
    if (!store || !store->ReadTheFile()) return 1;
    if (app.Prefs().Get("save_resources") != before.at("save_resources")) return 2;
    for (int frame = 0; frame < 300; ++frame) {
      app.Frame(1.0 / 60);
      if (frame % 30 == 0) SaveManager::RequestSave();
    }
    if (!app.Quit()) return 3;
    if (logs.Count("is read-only") != 1) return 4;
    if (logs.Count("Preference file") != 1) return 5;  // the read-only note and nothing a pass
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: not read; 2: not read whole; 3: quit failed; 4: not one read-only warning; "
                          "5: more store warnings";
  EXPECT_EQ(ReadStore(file), before) << "the protected file is left as it was";
}

TEST(StoreFiles, AFullDiskWarnsOnceKeepsPlayingAndDamagesNothing) {
  TempFolder folder("full");
  PlayOn(folder.Path(), 60);
  const fs::path file = folder / "prefs.sqlite";
  Pipe out;
  const pid_t pid = ::fork();
  if (pid == 0) {
    out.ChildSide();
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    LogCapture logs;
    GameApp app(HeadlessOn(folder.Path()));
    app.Init();
    // From here on no file may grow beyond 64 KiB: the journal fills up after a few passes.
    rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ResourceManager* rm = ResourceManager::Ins();
    for (int frame = 0; frame < 3000; ++frame) {
      app.Frame(1.0 / 60);
      if (frame % 20 == 0 && rm) {
        rm->AddResource(rm->RT_SoftCurrency, 1, true, false, false);
        SaveManager::RequestSave();
      }
    }
    auto* store = dynamic_cast<SqlitePreferenceStore*>(&app.Prefs());
    out.Send(store ? static_cast<int>(store->PendingWrites()) : -1);
    out.Send(logs.Count("Preference file") + logs.Count("The disk is full"));
    out.Send(logs.Count("The disk is full"));
    out.Send(app.Quit() ? 1 : 0);
    ::_exit(0);
  }
  out.ParentSide();
  int pending = -1, warnings = -1, full = -1, quit = -1;
  ASSERT_TRUE(out.Receive(pending) && out.Receive(warnings) && out.Receive(full) && out.Receive(quit));
  WaitFor(pid);
  EXPECT_GT(pending, 0) << "the disk filled up during the session";
  EXPECT_GE(warnings, 1);
  EXPECT_LE(warnings, 2) << "one warning per kind of failure, not one per write";
  EXPECT_EQ(quit, 1);
  const Store after = ReadStore(file);
  for (const char* id : {"resources", "heroes", "skills_player", "statistics"})
    EXPECT_TRUE(Unscramble(after.at(std::string("save_") + id)).is_object()) << id << " is intact";
  EXPECT_EQ(full, 1) << "the failure is told as a full disk";
}

// ------------------------------------------------------------------ another program's database

TEST(StoreFiles, ADatabaseOfAnotherProgramIsMovedAsideUntouched) {
  TempFolder folder("foreign");
  const fs::path file = folder / "prefs.sqlite";
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES('mine')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  LogCapture logs;
  {
    SqlitePreferenceStore s(file);
    EXPECT_TRUE(logs.Contains("belongs to another program; moved it aside"));
    ASSERT_TRUE(s.MovedAside());
    EXPECT_NE(s.MovedAside()->filename().string().find(".foreign-"), std::string::npos);
    std::ifstream moved(*s.MovedAside(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(moved)), {}), bytes) << "not a byte changed";
    s.SetInt("k", 1);
  }
  EXPECT_EQ(ReadStore(file).at("k"), PreferenceStore::Value{1}) << "a fresh file of our own took its place";
}

}  // namespace
}  // namespace ev::faults
