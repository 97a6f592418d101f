#include "app/game_app.h"

#include <cstdlib>
#include <fstream>

#include "app/game_modules.h"
#include "core/helper.h"
#include "core/save_manager.h"
#include "core/save_transfer.h"
#include "core/statistic_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/process_reset.h"
#include "engine/random.h"
#include "engine/time.h"
#include "ui/launch/scene_loader.h"

namespace ev {

namespace {
// The headless clock carries on where the last run on the same data folder stopped.
std::filesystem::path ClockFile(const std::filesystem::path& folder) { return folder / "headless-clock.txt"; }
}  // namespace

GameApp::GameApp(AppOptions o, std::vector<GameModule> extra) : options(std::move(o)), extraModules(std::move(extra)) {}

GameApp::~GameApp() {
  scene.reset();
  Scenes::Reset();  // the game scene's builder refers to this app's hooks
  // A second copy on the folder leaves the clock to the copy that owns it.
  if (simClock && !options.memoryStore && !(prefs && prefs->HeldByAnotherCopy())) {
    std::ofstream out(ClockFile(dataFolder));
    if (out) out << FormatUtc(simClock->UtcNow()) << "\n";
  }
  WallClock::SetCurrent(nullptr);
  PreferenceStore::SetCurrent(nullptr);
  AssetDatabase::SetCurrent(nullptr);
  SaveManager::ResetState();
  StatisticManager::Unload();
}

void GameApp::ResetProcess() {
  ProcessReset::ResetAll();  // nothing of an earlier run in this process carries over
  Random::InitState(options.seed);
  // The utilities' fixed-seed generator starts afresh too, so a second run in one process
  // (tests) repeats the first.
  Helper::SharedRandom().Seed(0);
  Input::Reset();
}

void GameApp::InstallServices() {
  PreferenceStore::SetCurrent(prefs.get());
  SaveManager::ResetState();
  StatisticManager::Unload();
  SaveManager::SetPersistentDataPath(dataFolder);
  // A memory-only session writes nothing: what it keeps aside stays in memory too.
  SaveTransfer::SetFolder(options.memoryStore ? std::nullopt : std::optional<std::filesystem::path>(dataFolder));
  if (simClock) WallClock::SetCurrent(simClock.get());
  AssetDatabase::SetCurrent(&assets);
}

void GameApp::Init() {
  ResetProcess();
  Input::screenWidth = options.width;
  Input::screenHeight = options.height;

  dataFolder = options.dataDir ? *options.dataDir : DefaultDataFolder();
  if (options.memoryStore) {
    prefs = std::make_unique<MemoryPreferenceStore>();
  } else {
    prefs = std::make_unique<SqlitePreferenceStore>(dataFolder / "prefs.sqlite");
  }
  InstallServices();

  if (options.headless) {
    UtcTime start = SimulatedWallClock::DefaultStart();
    std::ifstream in(ClockFile(dataFolder));
    std::string line;
    if (in && std::getline(in, line)) {
      if (auto t = ParseUtc(line)) start = *t;
      else Log::Warning("Headless clock file is unreadable; starting the simulated clock at its default");
    }
    simClock = std::make_unique<SimulatedWallClock>(start);
    WallClock::SetCurrent(simClock.get());
  }

  auto contentDir = ResolveContentDir(options.contentDir);
  assets.LoadDirectory(contentDir);
  AssetDatabase::SetCurrent(&assets);
  if (options.importSave && !ImportAtStart(*options.importSave)) startupFailed = true;

  Scenes::Reset();
  RegisterScenes(hooks, extraModules);
  scene = std::make_unique<Scene>(options.startScene.empty() ? Scenes::kMain : options.startScene);
  BuildScene();
  hooks.RunSetups(*scene, options);
  setupsRan = scene->Name() == Scenes::kMain;
}

void GameApp::Frame(double realDeltaTime) {
  if (simClock) simClock->Advance(realDeltaTime);
  scene->Tick(realDeltaTime);
  if (auto restart = StoreRestart::Take()) {
    Scenes::TakePendingSwitch();  // the restart names its own scene
    Restart(std::move(*restart));
  } else if (auto next = Scenes::TakePendingSwitch()) {
    SwitchScene(*next);
  }
}

void GameApp::Restart(StoreRestart::Request request) {
  Log::Info("Starting afresh: " + request.reason);
  // The clocks run on, as across a scene switch (scripts are timed from the start of the run).
  const double time = Time::time, unscaledTime = Time::unscaledTime, realtime = Time::realtimeSinceStartup;
  const long frameCount = Time::frameCount;
  const double clockShift = RealWallClock::ShiftSeconds();  // time skipped ahead stays skipped
  scene.reset();
  if (request.change) request.change(*prefs);
  ResetProcess();
  RealWallClock::Shift(clockShift);
  InstallServices();
  Scenes::Reset();
  RegisterScenes(hooks, extraModules);
  scene = std::make_unique<Scene>(request.scene.empty() ? std::string(Scenes::kMain) : request.scene);
  Time::time = time;
  Time::unscaledTime = unscaledTime;
  Time::realtimeSinceStartup = realtime;
  Time::frameCount = frameCount;
  BuildScene();
  setupsRan = false;
  if (scene->Name() == Scenes::kMain) {
    hooks.RunSetups(*scene, options);
    setupsRan = true;
  }
}

bool GameApp::ImportAtStart(const std::filesystem::path& file) {
  const SaveTransfer::Checked checked = SaveTransfer::CheckFile(file);
  if (!checked.ok()) {
    Log::Error("Import of " + file.string() + " refused: " + checked.message);
    return false;
  }
  const auto kept = SaveTransfer::KeepAside(*prefs, "before-import");
  if (!kept) {
    Log::Error("Import of " + file.string() + " refused: the current progress could not be kept aside. Nothing was changed.");
    return false;
  }
  if (!SaveTransfer::Apply(*checked.save, *prefs)) return false;
  Log::Info("Imported " + file.string() + ": " + checked.save->Summary() + "; the progress before is kept in " + *kept);
  return true;
}

bool GameApp::ExportAtEnd(const std::filesystem::path& file) {
  if (!SaveTransfer::WriteTextFile(file, SaveTransfer::Export(*prefs))) {
    Log::Error("The save could not be written to " + file.string());
    return false;
  }
  Log::Info("The save is written to " + file.string());
  return true;
}

void GameApp::SwitchScene(const std::string& name) {
  // The clocks run on across scenes (scripts are timed from the start of the run); a new
  // scene built with no other alive would reset them.
  const double time = Time::time, unscaledTime = Time::unscaledTime;
  const long frameCount = Time::frameCount;
  const float timeScale = Time::timeScale;
  scene.reset();
  scene = std::make_unique<Scene>(name);
  Time::time = time;
  Time::unscaledTime = unscaledTime;
  Time::frameCount = frameCount;
  Time::timeScale = timeScale;
  BuildScene();
  if (name == Scenes::kMain && !setupsRan) {
    hooks.RunSetups(*scene, options);
    setupsRan = true;
  }
}

void GameApp::BuildScene() {
  // Each scene brings its own hooks: the game scene's modules add theirs while installing.
  hooks.Clear();
  RegisterRunnerBasics(hooks);
  Scenes::Build(*scene, assets);
}

bool GameApp::Quit() {
  if (quit) return true;
  quit = true;
  scene->SendApplicationQuit();
  bool ok = true;
  try {
    SaveManager::RequestSave();
  } catch (const std::exception& e) {
    Log::Error(std::string("Saving failed: ") + e.what());
    ok = false;
  }
  if (options.exportSave && !startupFailed && !ExportAtEnd(*options.exportSave)) ok = false;
  return ok;
}

}  // namespace ev
