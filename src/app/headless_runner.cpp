#include "app/headless_runner.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/game_app.h"
#include "app/script_player.h"
#include "core/save_manager.h"
#include "engine/frame_timing.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/time.h"

namespace ev {

int RunHeadless(const AppOptions& options, const std::vector<GameModule>& extraModules) {
  if (options.quiet) Log::SetConsoleLevel(1);
  GameApp app(options, extraModules);
  app.Init();
  if (app.StartupFailed()) return 1;
  // Nobody sees these frames: no clock reads to time them unless the tester overlay shows.
  struct QuietTiming {
    QuietTiming() { FrameTiming::SetQuiet(true); }
    ~QuietTiming() { FrameTiming::SetQuiet(false); }
  } quietTiming;
  ScriptPlayer script;
  if (options.script) script.LoadFile(*options.script);

  // Frames are 1/60 of a game second; the wall clock moves by the matching real time.
  constexpr double kFrame = 1.0 / 60.0;
  const double limit = options.waves > 0 ? 24.0 * 3600.0 : options.gameSeconds;
  const auto wallStart = std::chrono::steady_clock::now();
  long frames = 0;
  double simulatedReal = 0;
  // Real seconds spent at a time scale of zero: a paused game would otherwise never reach
  // the limit. It may stay paused for as long as the run was to last.
  double pausedReal = 0;
  // The tolerance: game time is a sum of frame times, and 120 of 1/60 fall just short of 2.
  while (Time::time + 1e-6 < limit && pausedReal + 1e-6 < limit) {
    // Built each frame: the scene changes when the launch flow moves on.
    ScriptContext ctx{app.GetScene(), app.SimClock()};
    script.BeginFrame(Time::time, ctx, app.Runner());
    if (script.QuitRequested()) break;
    const double scale = Time::timeScale;
    const double realDt = scale > 1e-6 ? kFrame / scale : kFrame;
    app.Frame(realDt);
    simulatedReal += realDt;
    if (scale <= 1e-6) pausedReal += realDt;
    ++frames;
    if (app.Runner().ShouldStop(app.GetScene(), options)) break;
  }
  const bool saved = app.Quit();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  if (options.report) {
    std::ofstream out(*options.report);
    if (!out) Log::Warning("Report file " + options.report->string() + " cannot be written");
    else out << SafeDump(app.Runner().BuildReport(app.GetScene()), 2) << "\n";
  }
  std::printf("headless: %ld frames, %.1f game s, %.1f real s simulated in %.2f wall s (%.0fx), save %s\n", frames,
              Time::time, simulatedReal, wall, wall > 0 ? Time::time / wall : 0.0, saved ? "ok" : "FAILED");
  return saved ? 0 : 1;
}

}  // namespace ev
