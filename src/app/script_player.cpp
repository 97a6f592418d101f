/*
 * Loads a list of timed entries, sorts it by time and plays it through the runner's hooks. Each
 * BeginFrame first lets go of a pointer that is due for release, then runs every entry whose time
 * has come; next marks the first entry not yet played.
 */
#include "app/script_player.h"

#include <algorithm>
#include <fstream>

#include "engine/input.h"
#include "engine/json_text.h"
#include "engine/log.h"

namespace ev {

bool ScriptPlayer::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Warning("Script " + file.string() + " not found; playing without input");
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  JsonParse parsed = ParseJsonText(text);
  if (!parsed.value || !parsed.value->is_array()) {
    Log::Warning("Script " + file.string() + " is not a JSON list; playing without input" +
                 (parsed.error.empty() ? std::string() : " (" + parsed.error + ")"));
    return false;
  }
  if (parsed.repaired) Log::Warning("Script " + file.string() + " holds broken UTF-8; read with U+FFFD in its place");
  LoadJson(*parsed.value);
  return true;
}

void ScriptPlayer::LoadJson(const nlohmann::json& list) {
  entries.clear();
  next = 0;
  for (auto& e : list) {
    if (!e.is_object()) {
      Log::Warning("Script entry is not an object; skipped: " + SafeDump(e));
      continue;
    }
    auto at = e.find("at");
    if (at != e.end() && !at->is_number()) {
      Log::Warning("Script entry has an \"at\" that is not a number; skipped: " + SafeDump(e));
      continue;
    }
    entries.push_back({at == e.end() ? 0.0 : at->get<double>(), e});
  }
  // Stable, so entries with the same time run in the order they were written.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
}

void ScriptPlayer::BeginFrame(double gameTime, ScriptContext& ctx, const RunnerHooks& hooks) {
  Input::BeginFrame();
  // A tap is pressed in one frame and released at the start of the following one, so the scene has
  // a frame in which to see it down.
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
    // Here hold is already the game time of the release, not a duration.
    if (hold > 0) holdUntil = hold;
    else releasePending = true;
  };
  ScriptContext local{ctx.scene, ctx.clock};
  local.key = [](const std::string& k) { Input::PressKey(k); };
  // Game time is a sum of frame times that rounds: an entry at 2 s is due on frame 120.
  while (next < entries.size() && entries[next].at <= gameTime + 1e-6) {
    auto& e = entries[next++].command;
    // Turns the duration into an end time: a hold of 1.5 s started at 10 s is released in the
    // first frame at or after 11.5 s.
    local.pointer = [&, gameTime](Vec2 p, double hold) { pointer(p, hold > 0 ? gameTime + hold : 0); };
    if (!hooks.RunCommand(e, local)) Log::Warning("Script entry not understood: " + SafeDump(e));
  }
  if (local.quitRequested) quit = true;
}

}  // namespace ev
