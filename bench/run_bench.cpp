// How fast the game runs headless: a fresh game in idle mode plays a number of wave results
// on the real content and reports game seconds simulated per wall second (the figure
// balancing runs, the autoplayer and CI smoke runs depend on); and one frame of a busy fight
// in the real game scene, interface and all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "app/game_app.h"
#include "engine/frame_timing.h"
#include "engine/log.h"
#include "engine/time.h"
#include "game_fight.h"
#include "run/game_manager.h"

namespace ev {
namespace {

// What a run played; every repetition must play the same game.
struct Played {
  long frames = 0;
  double gameSeconds = 0;
  int results = 0;
  bool operator==(const Played&) const = default;
};

void BM_IdleRun(benchmark::State& state) {
  const int waves = static_cast<int>(state.range(0));
  Log::SetConsoleLevel(2);  // errors only: warnings of a fresh store would flood the output
  FrameTiming::SetQuiet(true);  // as the headless runner plays: nobody watches the frames' timing
  static std::map<int, Played> firstRun;
  double wallSeconds = 0;
  Played total;
  for (auto _ : state) {
    AppOptions options;
    options.headless = true;
    options.idle = true;
    options.waves = waves;
    options.seed = 1;
    options.memoryStore = true;
    options.quiet = true;  // no result lines
    GameApp app(options);  // Init puts every process-wide state back first
    app.Init();
    Played run;
    const auto start = std::chrono::steady_clock::now();
    constexpr double kFrame = 1.0 / 60.0;
    while (Time::time < 24.0 * 3600.0) {
      app.Frame(Time::timeScale > 1e-6 ? kFrame / Time::timeScale : kFrame);
      ++run.frames;
      if (app.Runner().ShouldStop(app.GetScene(), options)) break;
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.gameSeconds = Time::time;
    if (GameManager* gm = GameManager::Ins()) run.results = gm->LastResult().count;
    app.Quit();
    auto [first, isFirst] = firstRun.emplace(waves, run);
    if (!isFirst && !(first->second == run)) {
      state.SkipWithError("a repetition played a different game than the first");
      return;
    }
    total.frames += run.frames;
    total.gameSeconds += run.gameSeconds;
    total.results += run.results;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? total.gameSeconds / wallSeconds : 0;
  state.counters["game_s_per_run"] = total.gameSeconds / n;
  state.counters["results_per_run"] = static_cast<double>(total.results) / n;
  state.counters["frames_per_run"] = static_cast<double>(total.frames) / n;
  FrameTiming::SetQuiet(false);
}
BENCHMARK(BM_IdleRun)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// One frame of the game scene's logic in a busy fight: the flow, spawner, camera, fighters
// and projectiles, the HUD, overlays and every screen the scene holds.
void BM_GameSceneFightFrame(benchmark::State& state) {
  bench::GameFight fight;
  for (auto _ : state) fight.Frame();
  fight.Report(state);
}
BENCHMARK(BM_GameSceneFightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ev
