// Shared pieces of the fault suite: a folder of its own per test, the player's store written
// and read as files, and the real game started on such a folder.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app_options.h"
#include "engine/log.h"
#include "engine/preference_store.h"

namespace ev::faults {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Store = std::map<std::string, PreferenceStore::Value>;

// A fresh folder under the temp directory, removed again when it goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  const fs::path& Path() const { return path; }
  fs::path operator/(const std::string& p) const { return path / p; }

 private:
  fs::path path;
};

// The store file's whole content, through the game's own SQLite store.
Store ReadStore(const fs::path& file);
void WriteStore(const fs::path& file, const Store& values);

// The stored form of a record text and back.
std::string Scramble(const std::string& text);
json Unscramble(const PreferenceStore::Value& value);

struct GameRun {
  Store store;                          // the store after the run quit
  std::vector<LogCapture::Line> lines;  // everything the run logged
  bool saved = false;
  bool Warned(const std::vector<std::string>& fragments) const;  // one warning holding them all
};

// The options of a quiet headless session with seed 1 on folder's preference file.
AppOptions HeadlessOn(const fs::path& folder);

// Starts the real game (headless, seed 1) on folder, lets during run inside the session
// (before it quits) and quits with a save pass. Statistics are read the way their first use
// reads them, so their record takes part in every run.
GameRun PlayOn(const fs::path& folder, int frames = 2, const std::function<void()>& during = {});

// PlayOn for many folders at once, each in a child process of its own (a few at a time), so a
// long table of sessions takes a fraction of the time. The results come back in folder order.
std::vector<GameRun> PlayOnEach(const std::vector<fs::path>& folders, int frames, int atOnce = 3);

}  // namespace ev::faults
