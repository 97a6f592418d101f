/*
 * Turns the command line into AppOptions and hands them to exactly one runner, whose return value
 * becomes the exit code. Options are bound first, then parsed, then completed with defaults that
 * depend on other flags, so nothing reads them before the parse is done.
 */
#include <CLI/CLI.hpp>
#include <cstdio>

#include "engine/app_options.h"
#include "app/arena_runner.h"
#include "app/headless_runner.h"
#include "app/window_runner.h"

int main(int argc, char** argv) {
  ev::AppOptions o;
  CLI::App cli{"Embervault: heroes climb, zombies fall, the economy grows."};
  // Parsed as plain text and copied into the options below only when not empty. An option that was
  // not given therefore keeps its unset state, which the headless runner relies on when it tests
  // options.report or options.script.
  std::string dataDir, report, script, screenshot, content, exportSave, importSave;
  cli.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows");
  // The check makes a negative number a parse error, so no runner ever starts with one.
  cli.add_option("--game-seconds", o.gameSeconds, "Headless: game seconds to play")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", o.seed, "Random seed (same seed and input give the same run)");
  cli.add_option("--data-dir", dataDir, "Folder of the player's data (preference store)");
  cli.add_option("--content", content, "Folder of the game's content (data/)");
  cli.add_option("--report", report, "Headless: write the final state as JSON to this file");
  cli.add_option("--script", script, "Timed player input (JSON list)");
  cli.add_option("--screenshot", screenshot, "Window: write a PNG after --frames frames and exit");
  cli.add_option("--frames", o.frames, "Window: frames to render before the screenshot")->check(CLI::NonNegativeNumber);
  cli.add_flag("--idle", o.idle, "Start in idle mode");
  // Any value above 0 also replaces the --game-seconds limit in the headless runner: it then plays
  // for at most 24 game hours (86400 s), unless a stop condition ends the run sooner.
  cli.add_option("--waves", o.waves, "Headless: stop after this many wave results")->check(CLI::NonNegativeNumber);
  cli.add_flag("--arena", o.arena, "Headless: an arena fight between placed units");
  cli.add_option("--unit", o.arenaUnits,
                 "Arena: PREFAB:FACTION[:COUNT[:AURAS]], repeatable; none: the default matchup "
                 "(HT_Exemplar_0 and HT_Brannoc_0 against four E_Shambler and an E_Brute, content asset AM_Default)");
  cli.add_option("--wave", o.arenaWave, "Arena: enemies fight with this wave's per-wave bonus")->check(CLI::PositiveNumber);
  cli.add_flag("--quiet", o.quiet, "Headless: print warnings and the summary only");
  cli.add_option("--width", o.width, "Window width")->check(CLI::PositiveNumber);
  cli.add_option("--height", o.height, "Window height")->check(CLI::PositiveNumber);
  cli.add_flag("--memory-store", o.memoryStore, "Keep settings and progress in memory only");
  cli.add_option("--scene", o.startScene, "Scene to start in: Title, Intro or Main (default: Title in the window, Main headless)");
  cli.add_option("--autoplay", o.autoplay,
                 "Headless: a built-in player (greedy: buys, prestiges, moves on; idle: no purchases) that logs the pacing");
  cli.add_flag("--debug", o.debug, "Debug mode: tester tools in the window (F1 or five taps on the version label); the reward offer shows at once and 5 s after every close");
  cli.add_option("--export-save", exportSave, "Write the whole save as one text to this file when the run ends");
  cli.add_option("--import-save", importSave, "Replace the save by the one in this file before the game starts");
  std::string backend;
  cli.add_option("--backend", backend, "Tournament service URL for this run (http://127.0.0.1:8470), or off");
  // The macro returns from main on a parse error and also after --help, so the lines below see
  // only a complete, checked set of options.
  CLI11_PARSE(cli, argc, argv);
  if (!backend.empty()) o.backendUrl = backend;
  if (!dataDir.empty()) o.dataDir = dataDir;
  if (!report.empty()) o.report = report;
  if (!script.empty()) o.script = script;
  if (!screenshot.empty()) o.screenshot = screenshot;
  if (!content.empty()) o.contentDir = content;
  if (!exportSave.empty()) o.exportSave = exportSave;
  if (!importSave.empty()) o.importSave = importSave;

  // Has to wait for the parse, since the default depends on two flags; a scene named with --scene
  // is kept.
  if (o.startScene.empty()) o.startScene = (o.headless || o.arena) ? "Main" : "Title";
  // Tested before headless, so --arena together with --headless plays the arena fight.
  if (o.arena) return ev::RunArena(o);
  if (o.headless) return ev::RunHeadless(o);
#ifdef EMBERVAULT_HAS_WINDOW
  return ev::RunWindow(o);
#else
  // Exit code 2 sets this case apart from the 1 that a headless run returns for a failed start or
  // save.
  std::fprintf(stderr, "This build has no window; run with --headless\n");
  return 2;
#endif
}
