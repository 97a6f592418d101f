// What both faces of the program share: the services (content, preference store,
// wall clock), the assembled game scene, the frame, and quitting with a save.
#pragma once
#include <memory>

#include "engine/app_options.h"
#include "engine/asset_database.h"
#include "engine/game_module.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/store_restart.h"
#include "engine/wall_clock.h"

namespace ev {

class GameApp {
 public:
  explicit GameApp(AppOptions options, std::vector<GameModule> extraModules = {});
  ~GameApp();

  // Sets up services and builds the scene. Never fails hard: missing content or an
  // unusable data folder only warn.
  void Init();
  // One frame; a scene switch asked for during it happens at its end.
  void Frame(double realDeltaTime);
  // Replaces the running scene by the named one (see ui/launch/scene_loader.h).
  void SwitchScene(const std::string& name);
  // Starts the game afresh over a changed store (see engine/store_restart.h).
  void Restart(StoreRestart::Request request);
  // Tells the scene the app quits and runs a save pass (then writes --export-save). Returns
  // false if the pass or the export failed.
  bool Quit();

  Scene& GetScene() { return *scene; }
  AssetDatabase& Assets() { return assets; }
  PreferenceStore& Prefs() { return *prefs; }
  SimulatedWallClock* SimClock() { return simClock.get(); }
  const AppOptions& Options() const { return options; }
  RunnerHooks& Runner() { return hooks; }
  std::filesystem::path DataFolder() const { return dataFolder; }
  // --import-save was refused: the store is untouched and the runner should stop.
  bool StartupFailed() const { return startupFailed; }

 private:
  void BuildScene();
  // The process state as a fresh start of the program finds it, and this app's services in it.
  void ResetProcess();
  void InstallServices();
  bool ImportAtStart(const std::filesystem::path& file);
  bool ExportAtEnd(const std::filesystem::path& file);

  AppOptions options;
  RunnerHooks hooks;
  std::vector<GameModule> extraModules;
  AssetDatabase assets;
  std::unique_ptr<PreferenceStore> prefs;
  std::unique_ptr<SimulatedWallClock> simClock;
  std::unique_ptr<Scene> scene;
  std::filesystem::path dataFolder;
  bool quit = false;
  bool startupFailed = false;
  bool setupsRan = false;  // the setups are for the game scene: run once it exists
};

}  // namespace ev
