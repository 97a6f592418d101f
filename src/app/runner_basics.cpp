#include <nlohmann/json.hpp>

#include "app/game_modules.h"

#include "core/helper.h"
#include "engine/input.h"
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

}  // namespace

void RegisterRunnerBasics(RunnerHooks& hooks) {
  // The two sections every run has: stored records (unscrambled) and plain preferences.
  hooks.AddReportSection("records", [](Scene&) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : PreferenceStore::Current().Snapshot()) {
      if (key.rfind("save_", 0) != 0 || !std::holds_alternative<std::string>(value)) continue;
      std::string text = Helper::EncryptDecrypt(std::get<std::string>(value));
      auto j = nlohmann::json::parse(text, nullptr, false);
      out[key.substr(5)] = j.is_discarded() ? nlohmann::json(text) : j;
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
    auto& t = c["tap"];
    if (!t.is_array() || t.size() < 2) return Log::Warning("Script: tap needs [x, y] fractions of the screen");
    Vec2 p{t[0].get<float>() * Input::screenWidth, t[1].get<float>() * Input::screenHeight};
    if (ctx.pointer) ctx.pointer(p, 0.0);
  });
  hooks.AddScriptCommand("hold", [](const nlohmann::json& c, ScriptContext& ctx) {
    auto& t = c["hold"];
    if (!t.is_array() || t.size() < 2) return Log::Warning("Script: hold needs [x, y] fractions of the screen");
    Vec2 p{t[0].get<float>() * Input::screenWidth, t[1].get<float>() * Input::screenHeight};
    if (ctx.pointer) ctx.pointer(p, c.value("for", 1.0));
  });
  hooks.AddScriptCommand("advance_clock", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (!ctx.clock) return Log::Warning("Script: advance_clock needs the simulated clock");
    // The jump is time the game spent in the background: the scene hears it leave and
    // come back, so timers and earnings while away see it as they would on a device.
    ctx.scene.SendApplicationPause(true);
    ctx.clock->Advance(c["advance_clock"].get<double>());
    ctx.scene.SendApplicationPause(false);
  });
  hooks.AddScriptCommand("key", [](const nlohmann::json& c, ScriptContext& ctx) {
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
