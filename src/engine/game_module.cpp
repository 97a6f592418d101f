/*
 * Holds the callbacks that modules register and calls them for the runner, in the order they were
 * added. InstallModules sets the installing name before it calls each module, and the named
 * registrations store that name beside the callback for later duplicate warnings. Sections,
 * commands and setups run inside their own catch, so one that throws a std::exception is logged
 * and the next still runs.
 */
#include "engine/game_module.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace ev {

namespace {
template <class List>
const typename List::value_type* FindNamed(const List& list, const std::string& name) {
  // The result points into the list itself, so it is good only until the list next changes.
  auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.name == name; });
  return it == list.end() ? nullptr : &*it;
}
}  // namespace

bool RunnerHooks::AddReportSection(const std::string& name, Section s) {
  if (auto* old = FindNamed(sections, name)) {
    Log::Warning("Report section " + name + " of " + installing + " refused: " + old->module + " already has it");
    return false;
  }
  sections.push_back({name, installing, std::move(s)});
  return true;
}

bool RunnerHooks::AddScriptCommand(const std::string& key, Command c) {
  if (auto* old = FindNamed(commands, key)) {
    Log::Warning("Script command " + key + " of " + installing + " refused: " + old->module + " already has it");
    return false;
  }
  commands.push_back({key, installing, std::move(c)});
  return true;
}

void RunnerHooks::AddStopCondition(StopCondition c) { stops.push_back(std::move(c)); }
void RunnerHooks::AddSetup(Setup s) { setups.push_back(std::move(s)); }

nlohmann::json RunnerHooks::BuildReport(Scene& scene) const {
  nlohmann::json out = nlohmann::json::object();
  for (auto& s : sections) {
    try {
      // The right side runs first, so a section that throws leaves no key in the report.
      out[s.name] = s.fn(scene);
    } catch (const std::exception& e) {
      Log::Warning("Report section " + s.name + " failed: " + e.what());
    }
  }
  return out;
}

bool RunnerHooks::RunCommand(const nlohmann::json& entry, ScriptContext& ctx) const {
  if (!entry.is_object()) return false;
  bool known = false;
  for (auto& c : commands) {
    // There is no early exit: an entry holding the keys of two commands runs both, in registration
    // order.
    if (!entry.contains(c.name)) continue;
    known = true;
    try {
      c.fn(entry, ctx);
    } catch (const std::exception& e) {
      Log::Warning("Script command " + c.name + " failed: " + e.what());
    }
  }
  return known;
}

bool RunnerHooks::ShouldStop(Scene& scene, const AppOptions& options) const {
  // The first true ends the loop, so a later condition may not be asked on every call.
  for (auto& s : stops)
    if (s(scene, options)) return true;
  return false;
}

void RunnerHooks::RunSetups(Scene& scene, const AppOptions& options) const {
  for (auto& s : setups) {
    try {
      s(scene, options);
    } catch (const std::exception& e) {
      Log::Error(std::string("Runner setup failed: ") + e.what());
    }
  }
}

std::vector<std::string> RunnerHooks::SectionNames() const {
  std::vector<std::string> out;
  for (auto& s : sections) out.push_back(s.name);
  return out;
}

std::vector<std::string> RunnerHooks::CommandNames() const {
  std::vector<std::string> out;
  for (auto& c : commands) out.push_back(c.name);
  return out;
}

void RunnerHooks::Clear() {
  sections.clear();
  commands.clear();
  stops.clear();
  setups.clear();
  installing = "app";
}

void InstallModules(GameSceneBuilder& builder, const std::vector<GameModule>& modules) {
  for (const GameModule& m : modules) {
    builder.Runner().SetInstallingModule(m.name);
    // What a module registered before it threw stays registered.
    try {
      m.install(builder);
    } catch (const std::exception& e) {
      Log::Error(std::string("Module ") + m.name + " failed to install: " + e.what());
    }
  }
  // Later registrations count as the app's again, not the last module's.
  builder.Runner().SetInstallingModule("app");
}

}  // namespace ev
