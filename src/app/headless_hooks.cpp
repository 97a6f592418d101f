/*
 * Holds one process-wide set of report sections, script commands, stop conditions and setups, and
 * runs them on request. Blocks wrapped in EV_HEADLESS_HOOKS add theirs during static
 * initialization, as the block here does; the callers of the Build, Run and ShouldStop functions
 * then walk the lists in the order of registration. A script command acts on the game only through
 * the ScriptContext it is handed.
 */
#include "app/headless_hooks.h"

#include <map>
#include <vector>

#include "core/helper.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/wall_clock.h"

namespace ev {

namespace {
struct Registry {
  std::vector<std::pair<std::string, HeadlessHooks::Section>> sections;
  std::vector<std::pair<std::string, HeadlessHooks::Command>> commands;
  std::vector<HeadlessHooks::StopCondition> stops;
  std::vector<HeadlessHooks::Setup> setups;
};
// Built on the first call, so a registrar in another .cpp can add to it whatever order the static
// objects are initialized in.
Registry& R() {
  static Registry r;
  return r;
}

nlohmann::json PrefValue(const PreferenceStore::Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::get<std::string>(v);
}

// The two sections every run has: stored records (unscrambled) and plain preferences.
EV_HEADLESS_HOOKS([] {
  HeadlessHooks::AddReportSection("records", [](Scene&) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : PreferenceStore::Current().Snapshot()) {
      // rfind from position 0 tests only the start of the key, so "my_save_x" is not taken for a
      // record.
      if (key.rfind("save_", 0) != 0 || !std::holds_alternative<std::string>(value)) continue;
      std::string text = Helper::EncryptDecrypt(std::get<std::string>(value));
      // With exceptions off, a text that does not parse comes back as a discarded value and is
      // reported as a plain string.
      auto j = nlohmann::json::parse(text, nullptr, false);
      out[key.substr(5)] = j.is_discarded() ? nlohmann::json(text) : j;
    }
    return out;
  });
  HeadlessHooks::AddReportSection("prefs", [](Scene&) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : PreferenceStore::Current().Snapshot())
      if (key.rfind("save_", 0) != 0) out[key] = PrefValue(value);
    return out;
  });

  HeadlessHooks::AddScriptCommand("tap", [](const nlohmann::json& c, ScriptContext& ctx) {
    auto& t = c["tap"];
    if (!t.is_array() || t.size() < 2) return Log::Warning("Script: tap needs [x, y] fractions of the screen");
    // On a 1080 by 1920 screen, [0.5, 0.7] becomes the pixel position (540, 1344).
    Vec2 p{t[0].get<float>() * Input::screenWidth, t[1].get<float>() * Input::screenHeight};
    if (ctx.pointer) ctx.pointer(p, 0.0);
  });
  HeadlessHooks::AddScriptCommand("hold", [](const nlohmann::json& c, ScriptContext& ctx) {
    auto& t = c["hold"];
    if (!t.is_array() || t.size() < 2) return Log::Warning("Script: hold needs [x, y] fractions of the screen");
    Vec2 p{t[0].get<float>() * Input::screenWidth, t[1].get<float>() * Input::screenHeight};
    // An entry without "for" holds for one second.
    if (ctx.pointer) ctx.pointer(p, c.value("for", 1.0));
  });
  HeadlessHooks::AddScriptCommand("advance_clock", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (!ctx.clock) return Log::Warning("Script: advance_clock needs the simulated clock");
    ctx.clock->Advance(c["advance_clock"].get<double>());
  });
  HeadlessHooks::AddScriptCommand("key", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (ctx.key) ctx.key(c["key"].get<std::string>());
  });
  HeadlessHooks::AddScriptCommand("quit", [](const nlohmann::json& c, ScriptContext& ctx) {
    // {"quit": false} is still a known command, but it requests nothing.
    if (c["quit"].is_boolean() && c["quit"].get<bool>()) ctx.quitRequested = true;
  });
});
}  // namespace

void HeadlessHooks::AddReportSection(const std::string& name, Section s) { R().sections.push_back({name, std::move(s)}); }
void HeadlessHooks::AddScriptCommand(const std::string& key, Command c) { R().commands.push_back({key, std::move(c)}); }
void HeadlessHooks::AddStopCondition(StopCondition c) { R().stops.push_back(std::move(c)); }
void HeadlessHooks::AddSetup(Setup s) { R().setups.push_back(std::move(s)); }

nlohmann::json HeadlessHooks::BuildReport(Scene& scene) {
  nlohmann::json out = nlohmann::json::object();
  for (auto& [name, fn] : R().sections) {
    try {
      // The section runs before its key is created, so one that throws is missing from the report
      // while the others still appear. Of two sections with the same name, the later one wins.
      out[name] = fn(scene);
    } catch (const std::exception& e) {
      Log::Warning("Report section " + name + " failed: " + e.what());
    }
  }
  return out;
}

bool HeadlessHooks::RunCommand(const nlohmann::json& entry, ScriptContext& ctx) {
  bool known = false;
  for (auto& [key, fn] : R().commands) {
    if (!entry.contains(key)) continue;
    // Set before the call, so a command that throws still counts as known. The loop goes on after
    // a match: an entry holding both "tap" and "key" runs both, in the order of registration
    // rather than the order in the entry.
    known = true;
    try {
      fn(entry, ctx);
    } catch (const std::exception& e) {
      Log::Warning("Script command " + key + " failed: " + e.what());
    }
  }
  return known;
}

bool HeadlessHooks::ShouldStop(Scene& scene, const AppOptions& options) {
  for (auto& s : R().stops)
    if (s(scene, options)) return true;
  return false;
}

void HeadlessHooks::RunSetups(Scene& scene, const AppOptions& options) {
  for (auto& s : R().setups) s(scene, options);
}

}  // namespace ev
