// Command-line options shared by the window and the headless runner.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ev {

struct AppOptions {
  bool headless = false;
  double gameSeconds = 60.0;  // headless: how long to play, in game seconds
  uint64_t seed = 1;
  std::optional<std::filesystem::path> dataDir;  // where the preference store lives
  std::filesystem::path contentDir;              // the game's data/ folder
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> screenshot;
  int frames = 0;           // window: frames to render before the screenshot and exit
  bool idle = false;        // start in idle mode
  int waves = 0;            // headless: stop after this many wave results (0: use gameSeconds)
  bool arena = false;       // headless arena fight
  std::vector<std::string> arenaUnits;  // "PREFAB:FACTION[:COUNT]"
  int arenaWave = 1;        // arena: enemies fight with this wave's bonus
  bool quiet = false;       // headless: only warnings on the console
  int width = 540, height = 960;
  bool memoryStore = false;  // keep the preference store in memory (nothing written)
  std::string startScene;    // "Title", "Intro" or "Main"; empty: the game scene
  std::string autoplay;      // headless: the autoplayer's strategy ("greedy", "idle"); empty: none
  bool debug = false;        // tester tools (the debug menu) in the window
#ifdef NDEBUG
  bool debugBuild = false;
#else
  bool debugBuild = true;    // a debug build opens the tester tools without --debug
#endif
  std::optional<std::filesystem::path> exportSave;  // written after the run's last save pass
  std::optional<std::filesystem::path> importSave;  // read into the store before the game starts
  std::optional<std::string> backendUrl;  // the tournament service for this run ("off": none)
};

// The content folder: --content, else $EMBERVAULT_DATA_DIR, else data/ beside the sources.
std::filesystem::path ResolveContentDir(const std::optional<std::filesystem::path>& given);

}  // namespace ev
