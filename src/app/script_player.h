// Timed player input from a JSON list, e.g.
//   [{"at": 2.5, "tap": [0.5, 0.7]}, {"at": 10, "advance_clock": 3600}, {"at": 20, "quit": true}]
// "at" is in game seconds since the start. Taps are fractions of the screen. The window
// and the headless runner both drive it, once per frame before the scene ticks.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/game_module.h"

namespace ev {

class ScriptPlayer {
 public:
  // A missing or broken file warns and gives an empty script; an entry that is not an object or
  // whose "at" is not a number is skipped with a warning.
  bool LoadFile(const std::filesystem::path& file);
  void LoadJson(const nlohmann::json& list);
  // Feeds this frame's input and runs the commands that are due at gameTime.
  void BeginFrame(double gameTime, ScriptContext& ctx, const RunnerHooks& hooks);
  bool QuitRequested() const { return quit; }
  bool Finished() const { return next >= entries.size() && holdUntil < 0; }

 private:
  struct Entry {
    double at = 0;
    nlohmann::json command;
  };
  std::vector<Entry> entries;
  size_t next = 0;
  bool releasePending = false;
  double holdUntil = -1;
  bool quit = false;
};

}  // namespace ev
