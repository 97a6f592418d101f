// Frame time of the game screen in a running fight: the field, fighters, projectiles and
// effects, floating numbers, health bars and the whole HUD, drawn offscreen (SDL's offscreen
// driver, software rendering), as a share of a 60 Hz frame. The fight is the real game scene
// played in simulated time until it is busy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/game_app.h"
#include "combat/entity_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "run/wave_manager.h"
#include "ui/overlays/ui_entity_info_manager.h"

namespace {

using namespace ev;

struct Fight {
  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<GameApp> app;
  std::unique_ptr<sdl::Renderer> renderer;
  std::string error;

  bool Open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    session = sdl::WindowSession::Open("bench", 540, 960, error);
    if (!session) return false;
    Log::SetConsoleLevel(2);
    AppOptions o;
    o.headless = true;
    o.memoryStore = true;
    o.seed = 5;
    o.startScene = "Main";
    o.width = 540;
    o.height = 960;
    o.contentDir = ResolveContentDir(std::nullopt);
    app = std::make_unique<GameApp>(o);
    app->Init();
    renderer = std::make_unique<sdl::Renderer>(session->Renderer(), o.contentDir);
    // A later wave brings more enemies at once.
    if (WaveManager* w = WaveManager::Ins()) w->SetWave(12, 0);
    // Play until the field is busy (or two minutes have passed).
    for (int frame = 0; frame < 60 * 120; ++frame) {
      Input::BeginFrame();
      app->Frame(1.0 / 60);
      if (frame > 60 * 5 && EntityManager::Ins() && EntityManager::Ins()->RegisteredCount() >= 16) break;
    }
    renderer->Draw(&app->GetScene(), 540, 960);  // warm the texture caches
    return true;
  }
};

void Report(benchmark::State& state, Fight& f, double total) {
  const auto& s = f.renderer->LastStats();
  state.counters["sprites"] = s.sprites;
  state.counters["floating_texts"] = s.floatingTexts;
  state.counters["widgets"] = s.widgets;
  if (auto* em = EntityManager::Ins()) state.counters["entities"] = static_cast<double>(em->RegisteredCount());
  if (auto* o = UIEntityInfoManager::Ins()) state.counters["overlays"] = static_cast<double>(o->Attachables().size());
  state.counters["share_of_60Hz_frame"] = state.iterations() ? (total / state.iterations()) * 60.0 : 0.0;
}

// Drawing alone: the picture of one frame of the fight.
void BM_DrawFight(benchmark::State& state) {
  Fight f;
  if (!f.Open()) return state.SkipWithError(("no SDL window: " + f.error).c_str());
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    f.renderer->Draw(&f.app->GetScene(), 540, 960);
    SDL_RenderPresent(f.session->Renderer());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, f, total);
}
BENCHMARK(BM_DrawFight)->Unit(benchmark::kMillisecond);

// A whole frame of the window: the game's step (fight, overlays, HUD) and the drawing.
void BM_StepAndDrawFight(benchmark::State& state) {
  Fight f;
  if (!f.Open()) return state.SkipWithError(("no SDL window: " + f.error).c_str());
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Input::BeginFrame();
    f.app->Frame(1.0 / 60);
    f.renderer->Draw(&f.app->GetScene(), 540, 960);
    SDL_RenderPresent(f.session->Renderer());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, f, total);
}
BENCHMARK(BM_StepAndDrawFight)->Unit(benchmark::kMillisecond);

}  // namespace
