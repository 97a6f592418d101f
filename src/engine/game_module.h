// How a subsystem plugs into the game. Each area exposes one module entry
// (src/<area>/<area>_module.h) whose Install adds its managers to the game scene and its
// script commands, report sections, stop conditions and setups to the runner. The one list
// of modules, in the order the game scene is built, is src/app/game_modules.cpp.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/app_options.h"
#include "engine/math.h"

namespace ev {

class Scene;
class Node;
class AssetDatabase;
class SimulatedWallClock;

// What a script command may touch while it runs.
struct ScriptContext {
  Scene& scene;
  SimulatedWallClock* clock = nullptr;  // null in the window with the real clock
  bool quitRequested = false;
  // Pointer actions the runner delivers over the next frames.
  std::function<void(Vec2 screen, double holdSeconds)> pointer = {};
  std::function<void(const std::string& key)> key = {};
};

// The runner's extension points, filled by the modules while the game scene is assembled.
// Both runners (headless and window) and the tests own one and ask it each frame.
class RunnerHooks {
 public:
  using Section = std::function<nlohmann::json(Scene&)>;
  using Command = std::function<void(const nlohmann::json& command, ScriptContext& ctx)>;
  using StopCondition = std::function<bool(Scene&, const AppOptions&)>;
  using Setup = std::function<void(Scene&, const AppOptions&)>;

  // A name given twice is refused with a warning naming both modules; false then.
  bool AddReportSection(const std::string& name, Section s);
  // The command runs for a script entry that holds this key.
  bool AddScriptCommand(const std::string& key, Command c);
  void AddStopCondition(StopCondition c);
  // Runs once the game scene is built, before its first frame (e.g. --idle).
  void AddSetup(Setup s);

  nlohmann::json BuildReport(Scene& scene) const;
  // false when no command knows the entry.
  bool RunCommand(const nlohmann::json& entry, ScriptContext& ctx) const;
  bool ShouldStop(Scene& scene, const AppOptions& options) const;
  void RunSetups(Scene& scene, const AppOptions& options) const;

  std::vector<std::string> SectionNames() const;
  std::vector<std::string> CommandNames() const;
  // The module whose registrations follow (named in duplicate warnings).
  void SetInstallingModule(std::string name) { installing = std::move(name); }
  void Clear();

 private:
  template <class F>
  struct Named {
    std::string name, module;
    F fn;
  };
  std::vector<Named<Section>> sections;
  std::vector<Named<Command>> commands;
  std::vector<StopCondition> stops;
  std::vector<Setup> setups;
  std::string installing = "app";
};

// Handed to each module's Install: the scene being built, the content, the runner hooks.
class GameSceneBuilder {
 public:
  GameSceneBuilder(Scene& scene, AssetDatabase& assets, RunnerHooks& runner)
      : scene(scene), assets(assets), runner(runner) {}
  Scene& GetScene() { return scene; }
  AssetDatabase& Assets() { return assets; }
  RunnerHooks& Runner() { return runner; }

 private:
  Scene& scene;
  AssetDatabase& assets;
  RunnerHooks& runner;
};

struct GameModule {
  const char* name;
  void (*install)(GameSceneBuilder&);
};

// Installs the modules in order; one that throws is logged with its name and skipped.
void InstallModules(GameSceneBuilder& builder, const std::vector<GameModule>& modules);

}  // namespace ev
