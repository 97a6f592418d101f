#include "faults/fault_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/game_app.h"
#include "core/helper.h"
#include "core/statistic_manager.h"

namespace ev::faults {

TempFolder::TempFolder(const std::string& name) {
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

GameRun PlayOn(const fs::path& folder, int frames, const std::function<void()>& during) {
  GameRun run;
  LogCapture logs;
  {
    AppOptions o;
    o.headless = true;
    o.quiet = true;
    o.seed = 1;
    o.dataDir = folder;
    GameApp app(o);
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

}  // namespace ev::faults
