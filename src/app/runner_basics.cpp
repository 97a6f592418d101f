#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/game_modules.h"

#include "core/helper.h"
#include "engine/input.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/engine_module.h"
#include "engine/wall_clock.h"

namespace ev {

namespace {
nlohmann::json PrefValue(const PreferenceStore::Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::get<std::string>(v);
}

// [x, y] as fractions of the screen, each a finite number held to 0..1; nothing otherwise.
std::optional<Vec2> ScreenPoint(const nlohmann::json& t, const char* command) {
  if (!t.is_array() || t.size() < 2 || !t[0].is_number() || !t[1].is_number()) {
    Log::Warning(std::string("Script: ") + command + " needs [x, y] fractions of the screen");
    return std::nullopt;
  }
  double x = t[0].get<double>(), y = t[1].get<double>();
  if (x < 0 || x > 1 || y < 0 || y > 1) {
    Log::Warning(std::string("Script: ") + command + " position " + SafeDump(t) + " is off the screen; held to its edge");
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
  }
  return Vec2{static_cast<float>(x * Input::screenWidth), static_cast<float>(y * Input::screenHeight)};
}

// Moves the simulated wall clock by v seconds in the given direction (0 or more, held
// to ten years), as time the game spent in the background: the scene hears it leave and come
// back, so timers and earnings while away see it as they would on a device.
void JumpClock(const nlohmann::json& v, const char* command, int direction, ScriptContext& ctx) {
  const std::string name = std::string("Script: ") + command;
  if (!ctx.clock) return Log::Warning(name + " needs the simulated clock");
  if (!v.is_number() || !(v.get<double>() >= 0)) {
    const char* other = direction > 0 ? "clock_back" : "advance_clock";
    return Log::Warning(name + " " + SafeDump(v) + " is not a number of seconds (0 or more); the clock stays (" +
                        other + " moves it the other way)");
  }
  double seconds = v.get<double>();
  const double limit = SimulatedWallClock::kMaxAdvanceSeconds;
  if (seconds > limit) {
    Log::Warning(name + " " + SafeDump(v) + " is more than " + std::to_string(static_cast<long long>(limit)) +
                 " s; held to that");
    seconds = limit;
  }
  if (direction < 0) Log::Warning(name + " sets the clock back by " + SafeDump(seconds) + " s");
  ctx.scene.SendApplicationPause(true);
  ctx.clock->Advance(direction * seconds);
  ctx.scene.SendApplicationPause(false);
}
}  // namespace

void RegisterRunnerBasics(RunnerHooks& hooks) {
  // The two sections every run has: stored records (unscrambled) and plain preferences.
  hooks.AddReportSection("records", [](Scene&) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : PreferenceStore::Current().Snapshot()) {
      if (key.rfind("save_", 0) != 0) continue;
      // Kept-aside copies may hold anything: a text that is no JSON is shown as text, one
      // nested too deep as text too (the report's own writer replaces broken UTF-8).
      if (!std::holds_alternative<std::string>(value)) {
        out[key.substr(5)] = PrefValue(value);
        continue;
      }
      std::string text = Helper::EncryptDecrypt(std::get<std::string>(value));
      JsonParse j = ParseJsonText(text, false);
      out[key.substr(5)] = j.value ? std::move(*j.value) : nlohmann::json(text);
    }
    return out;
  });
  hooks.AddReportSection("prefs", [](Scene&) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : PreferenceStore::Current().Snapshot())
      if (key.rfind("save_", 0) != 0) out[key] = PrefValue(value);
    return out;
  });

  hooks.AddScriptCommand("tap", [](const nlohmann::json& c, ScriptContext& ctx) {
    auto p = ScreenPoint(c["tap"], "tap");
    if (p && ctx.pointer) ctx.pointer(*p, 0.0);
  });
  hooks.AddScriptCommand("hold", [](const nlohmann::json& c, ScriptContext& ctx) {
    auto p = ScreenPoint(c["hold"], "hold");
    double hold = 1.0;
    if (auto f = c.find("for"); f != c.end()) {
      if (!f->is_number() || !(f->get<double>() >= 0)) return Log::Warning("Script: hold \"for\" needs seconds (0 or more)");
      hold = f->get<double>();
    }
    if (p && ctx.pointer) ctx.pointer(*p, hold);
  });
  // Forward is time away; back is a device clock set back, its own command so that a slip of
  // sign in a script never plays a clock fault unasked.
  hooks.AddScriptCommand("advance_clock", [](const nlohmann::json& c, ScriptContext& ctx) {
    JumpClock(c["advance_clock"], "advance_clock", 1, ctx);
  });
  hooks.AddScriptCommand("clock_back", [](const nlohmann::json& c, ScriptContext& ctx) {
    JumpClock(c["clock_back"], "clock_back", -1, ctx);
  });
  hooks.AddScriptCommand("key", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (!c["key"].is_string()) return Log::Warning("Script: key needs the name of a key");
    if (ctx.key) ctx.key(c["key"].get<std::string>());
  });
  hooks.AddScriptCommand("type", [](const nlohmann::json& c, ScriptContext&) {
    if (!c["type"].is_string()) return Log::Warning("Script: type needs the text to type");
    Input::TypeText(c["type"].get<std::string>());
  });
  hooks.AddScriptCommand("quit", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (c["quit"].is_boolean() && c["quit"].get<bool>()) ctx.quitRequested = true;
  });
  RegisterEngineHooks(hooks);
}

}  // namespace ev
