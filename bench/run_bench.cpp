// How fast the fight loop runs headless: a fresh game in idle mode plays a number of wave
// results on the real content, and the benchmark reports game seconds simulated per wall
// second (the figure balancing runs and CI smoke runs depend on).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/game_app.h"
#include "engine/log.h"
#include "engine/time.h"
#include "run/game_manager.h"

namespace ev {
namespace {

void BM_IdleRun(benchmark::State& state) {
  const int waves = static_cast<int>(state.range(0));
  Log::SetConsoleLevel(2);  // errors only: warnings of a fresh store would flood the output
  double gameSeconds = 0, wallSeconds = 0;
  long frames = 0;
  int results = 0;
  for (auto _ : state) {
    AppOptions options;
    options.headless = true;
    options.idle = true;
    options.waves = waves;
    options.seed = 1;
    options.memoryStore = true;
    options.quiet = true;  // no result lines
    GameApp app(options);
    app.Init();
    const auto start = std::chrono::steady_clock::now();
    constexpr double kFrame = 1.0 / 60.0;
    while (Time::time < 24.0 * 3600.0) {
      app.Frame(Time::timeScale > 1e-6 ? kFrame / Time::timeScale : kFrame);
      ++frames;
      if (app.Runner().ShouldStop(app.GetScene(), options)) break;
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gameSeconds += Time::time;
    if (GameManager* gm = GameManager::Ins()) results += gm->LastResult().count;
    app.Quit();
  }
  state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
  state.counters["game_s_per_run"] = gameSeconds / static_cast<double>(state.iterations());
  state.counters["results_per_run"] = static_cast<double>(results) / static_cast<double>(state.iterations());
  state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleRun)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ev
