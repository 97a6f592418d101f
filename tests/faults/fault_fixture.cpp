/*
 * Runs real game sessions on throwaway folders and hands back what each one stored and logged. A
 * caller prepares a folder, writes a store into it if the session needs a past, and plays it in
 * this process or in one of several forked children. A child passes its log and save result to the
 * parent through run.json, while the store is read from the preference file itself.
 */
#include "faults/fault_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "app/game_app.h"
#include "core/helper.h"
#include "core/statistic_manager.h"
#include "engine/json_text.h"

namespace ev::faults {

TempFolder::TempFolder(const std::string& name) {
  // Null while a suite is being set up, outside any single test, hence the fallback name.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  path = fs::temp_directory_path() /
         ("ev_faults_" + std::to_string(::getpid()) + "_" + (info ? info->name() : "suite") + "_" + name);
  fs::remove_all(path);
  fs::create_directories(path);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

Store ReadStore(const fs::path& file) {
  SqlitePreferenceStore s(file, SqlitePreferenceStore::Access::READ_ONLY);
  return s.Snapshot();
}

void WriteStore(const fs::path& file, const Store& values) {
  SqlitePreferenceStore s(file);
  s.BeginTransaction();
  for (auto& [k, v] : values) s.Set(k, v);
  s.Commit();
}

std::string Scramble(const std::string& text) { return Helper::EncryptDecrypt(text); }

json Unscramble(const PreferenceStore::Value& value) {
  if (!std::holds_alternative<std::string>(value)) return json();
  // The same call scrambles and unscrambles. Parsing without exceptions turns text that is not
  // JSON into null, the same answer as for a value that is not text.
  auto j = json::parse(Helper::EncryptDecrypt(std::get<std::string>(value)), nullptr, false);
  return j.is_discarded() ? json() : j;
}

bool GameRun::Warned(const std::vector<std::string>& fragments) const {
  for (auto& l : lines) {
    if (l.level != "warning") continue;
    bool all = true;
    for (auto& f : fragments) all = all && l.text.find(f) != std::string::npos;
    if (all) return true;
  }
  return false;
}

AppOptions HeadlessOn(const fs::path& folder) {
  AppOptions o;
  o.headless = true;
  o.quiet = true;
  o.seed = 1;
  o.dataDir = folder;
  return o;
}

GameRun PlayOn(const fs::path& folder, int frames, const std::function<void()>& during) {
  GameRun run;
  LogCapture logs;
  {
    // The inner scope destroys the app before its file is read, while logs stays alive to catch
    // the shutdown lines.
    GameApp app(HeadlessOn(folder));
    app.Init();
    StatisticManager::LoadStatistics();
    for (int i = 0; i < frames; ++i) app.Frame(1.0 / 60);
    if (during) during();
    run.saved = app.Quit();
  }
  run.store = ReadStore(folder / "prefs.sqlite");
  run.lines = logs.Lines();
  return run;
}

std::vector<GameRun> PlayOnEach(const std::vector<fs::path>& folders, int frames, int atOnce) {
  size_t started = 0;
  int running = 0;
  auto reap = [&running] {
    int status = 0;
    if (::wait(&status) > 0) --running;
  };
  for (const fs::path& folder : folders) {
    while (running >= atOnce) reap();
    const pid_t pid = ::fork();
    if (pid == 0) {
      GameRun run = PlayOn(folder, frames);
      json lines = json::array();
      for (auto& l : run.lines) lines.push_back({l.level, l.text});
      // The stream is a temporary closed at the end of the statement; _exit would not flush an
      // open one.
      std::ofstream(folder / "run.json") << SafeDump(json{{"saved", run.saved}, {"lines", lines}});
      ::_exit(0);
    }
    if (pid > 0) ++running;
    ++started;
  }
  while (running > 0) reap();
  std::vector<GameRun> out;
  for (const fs::path& folder : folders) {
    GameRun run;
    std::ifstream in(folder / "run.json");
    json j = json::parse(in, nullptr, false);
    // A child that died before writing leaves no readable run.json; its result then stays at saved
    // = false with an empty store, and keeps its place in the order.
    if (j.is_object()) {
      run.saved = j.value("saved", false);
      for (auto& l : j["lines"]) run.lines.push_back({l[0].get<std::string>(), l[1].get<std::string>()});
      run.store = ReadStore(folder / "prefs.sqlite");
    }
    out.push_back(std::move(run));
  }
  return out;
}

}  // namespace ev::faults
