// Frame time of the game screen in a busy fight (bench::GameFight): the field, fighters,
// projectiles and effects, floating numbers, health bars and the whole HUD, drawn offscreen
// (SDL's offscreen driver, software rendering) at 540x960, as a share of a 60 Hz frame.
// The fight's scene starts as a new player's would, with the first tutorial bubble over a
// dimmed screen; a player at this wave has long closed it, so it is skipped here (with the
// player's own skip button's call) and the picture is the fight with its HUD as played.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "game_fight.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/presentation/screen_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tree.h"
#include "liveops/tutorial.h"
#include "ui/overlays/ui_entity_info_manager.h"

namespace {

using namespace ev;

struct DrawnFight {
  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<bench::GameFight> fight;
  std::unique_ptr<sdl::Renderer> renderer;
  std::string error;

  bool Open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    session = sdl::WindowSession::Open("bench", 540, 960, error);
    if (!session) return false;
    fight = std::make_unique<bench::GameFight>();
    if (Tutorial* t = Tutorial::Ins(); t && t->CurrentEntry()) t->Skip();
    fight->Frame();  // the overlay hides on the frame after
    renderer = std::make_unique<sdl::Renderer>(session->Renderer(), ResolveContentDir(std::nullopt));
    Draw();  // warm the texture caches
    return true;
  }
  void Draw() {
    renderer->Draw(&fight->App().GetScene(), 540, 960);
    SDL_RenderPresent(session->Renderer());
  }
  void Report(benchmark::State& state, double seconds, const char* name) {
    const auto& s = renderer->LastStats();
    state.counters["sprites"] = s.sprites;
    state.counters["floating_texts"] = s.floatingTexts;
    state.counters["widgets"] = s.widgets;
    if (auto* o = UIEntityInfoManager::Ins()) state.counters["overlays"] = static_cast<double>(o->Attachables().size());
    state.counters["screen_dims"] = ScreenDims();
    state.counters["share_of_60Hz_frame"] = state.iterations() ? (seconds / state.iterations()) * 60.0 : 0.0;
    fight->Report(state);
    // The last frame measured, to look at.
    if (const char* shot = std::getenv("EMBERVAULT_BENCH_SCREENSHOT"))
      sdl::SaveScreenshot(session->Renderer(), std::string(shot) + "_" + name + ".png");
  }
  // See-through pictures over the whole interface drawn in the last frame: a panel or popup
  // over the fight (0 while the fight is shown as played).
  static double ScreenDims() {
    double dims = 0;
    for (const UIDrawItem& i : BuildUIDrawList())
      dims += i.kind == UIDrawItem::Kinds::IMAGE && i.image->spriteId.empty() && i.color.a < 1 &&
              i.rect.width >= ScreenLayout::kReferenceWidth && i.rect.height >= ScreenLayout::kReferenceHeight;
    return dims;
  }
};

// Drawing alone: the picture of one frame of the fight.
void BM_DrawFight(benchmark::State& state) {
  DrawnFight f;
  if (!f.Open()) return state.SkipWithError(("no SDL window: " + f.error).c_str());
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    f.Draw();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  f.Report(state, total, "draw");
}
BENCHMARK(BM_DrawFight)->Unit(benchmark::kMillisecond);

// A whole frame of the window: the game's step (fight, overlays, HUD) and the drawing.
void BM_StepAndDrawFight(benchmark::State& state) {
  DrawnFight f;
  if (!f.Open()) return state.SkipWithError(("no SDL window: " + f.error).c_str());
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    f.fight->Frame();
    f.Draw();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  f.Report(state, total, "step_and_draw");
}
BENCHMARK(BM_StepAndDrawFight)->Unit(benchmark::kMillisecond);

}  // namespace
