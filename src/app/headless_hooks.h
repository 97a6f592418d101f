// Extension points of the headless runner that subsystems register for themselves:
// report sections, script commands and stop conditions.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/math.h"
#include "engine/prefab.h"

namespace ev {

class Scene;
class SimulatedWallClock;
struct AppOptions;

struct ScriptContext {
  Scene& scene;
  SimulatedWallClock* clock;  // null in the window with the real clock
  bool quitRequested = false;
  // Pointer actions the runner delivers over the next frames.
  std::function<void(Vec2 screen, double holdSeconds)> pointer;
  std::function<void(const std::string& key)> key;
};

struct HeadlessHooks {
  using Section = std::function<nlohmann::json(Scene&)>;
  using Command = std::function<void(const nlohmann::json& command, ScriptContext& ctx)>;
  using StopCondition = std::function<bool(Scene&, const AppOptions&)>;
  using Setup = std::function<void(Scene&, const AppOptions&)>;

  static void AddReportSection(const std::string& name, Section s);
  // The command runs for a script entry that holds this key.
  static void AddScriptCommand(const std::string& key, Command c);
  static void AddStopCondition(StopCondition c);
  // Runs once the scene is built, before the first frame (e.g. --idle).
  static void AddSetup(Setup s);

  static nlohmann::json BuildReport(Scene& scene);
  // false when no registered command knows the entry.
  static bool RunCommand(const nlohmann::json& entry, ScriptContext& ctx);
  static bool ShouldStop(Scene& scene, const AppOptions& options);
  static void RunSetups(Scene& scene, const AppOptions& options);
};

namespace detail {
struct HookRegistrar {
  explicit HookRegistrar(const std::function<void()>& f) { f(); }
};
}  // namespace detail
// In a .cpp: EV_HEADLESS_HOOKS([] { HeadlessHooks::AddReportSection(...); });
#define EV_HEADLESS_HOOKS(fn) static ::ev::detail::HookRegistrar EV_CONCAT(evHooks_, __COUNTER__)(fn)

}  // namespace ev
