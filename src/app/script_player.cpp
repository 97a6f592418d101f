#include "app/script_player.h"

#include <algorithm>
#include <fstream>

#include "engine/input.h"
#include "engine/log.h"

namespace ev {

bool ScriptPlayer::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    Log::Warning("Script " + file.string() + " not found; playing without input");
    return false;
  }
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_array()) {
    Log::Warning("Script " + file.string() + " is not a JSON list; playing without input");
    return false;
  }
  LoadJson(j);
  return true;
}

void ScriptPlayer::LoadJson(const nlohmann::json& list) {
  entries.clear();
  next = 0;
  for (auto& e : list) {
    if (!e.is_object()) {
      Log::Warning("Script entry is not an object; skipped");
      continue;
    }
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a.value("at", 0.0) < b.value("at", 0.0);
  });
}

void ScriptPlayer::BeginFrame(double gameTime, ScriptContext& ctx, const RunnerHooks& hooks) {
  Input::BeginFrame();
  if (releasePending) {
    Input::ReleasePointer(Input::pointerPosition);
    releasePending = false;
  }
  if (holdUntil >= 0 && gameTime >= holdUntil) {
    Input::ReleasePointer(Input::pointerPosition);
    holdUntil = -1;
  }
  auto pointer = [this](Vec2 p, double hold) {
    Input::PressPointer(p);
    if (hold > 0) holdUntil = hold;
    else releasePending = true;
  };
  ScriptContext local{ctx.scene, ctx.clock};
  local.key = [](const std::string& k) { Input::PressKey(k); };
  // Game time is a sum of frame times that rounds: an entry at 2 s is due on frame 120.
  while (next < entries.size() && entries[next].value("at", 0.0) <= gameTime + 1e-6) {
    auto& e = entries[next++];
    local.pointer = [&, gameTime](Vec2 p, double hold) { pointer(p, hold > 0 ? gameTime + hold : 0); };
    if (!hooks.RunCommand(e, local)) Log::Warning("Script entry not understood: " + e.dump());
  }
  if (local.quitRequested) quit = true;
}

}  // namespace ev
