// Frame time of drawing a world of ~100 sprites with floating texts and a widget tree,
// offscreen (SDL's offscreen driver, software rendering), and the headless parts alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "engine/app_options.h"
#include "engine/input.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/floating_text.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"

namespace {

using namespace ev;

// A busy game screen: sprites spread over the view, numbers in the air, a HUD on top.
void BuildScene(Scene& scene) {
  Node* camNode = scene.CreateNode("Camera");
  camNode->AddComponent<Camera2D>()->orthographicSize = 8;
  const char* ids[] = {"icon_coin", "icon_gem", "icon_ember", "ui_button"};
  for (int i = 0; i < 100; ++i) {
    Node* n = scene.CreateNode("Sprite" + std::to_string(i));
    // Ten columns 0.9 apart and ten rows 1.5 apart: sprite 37 is in column 7, row 3, at (2.3,
    // -2.5).
    n->SetLocalPosition({-4.0f + (i % 10) * 0.9f, -7.0f + (i / 10) * 1.5f, 0});
    auto* s = n->AddComponent<Sprite>();
    s->spriteId = ids[i % 4];
    s->size = {1.2f, 1.2f};
    s->flipX = i % 3 == 0;
    s->sortingOrder = i % 5;
    // Some sprites carry material overrides so the frame is not all plain copies: every seventh
    // gets the flash colour (15 of 100) and every eleventh the dissolve (10), with sprites 0 and
    // 77 getting both.
    if (i % 7 == 0) s->SetMaterialColor(Sprite::kFlashColor, {0.6f, 0.6f, 0.6f, 1});
    if (i % 11 == 0) s->SetMaterialFloat(Sprite::kDissolveFade, 0.5f);
  }
  for (int i = 0; i < 10; ++i) {
    Node* n = scene.CreateNode("Number" + std::to_string(i));
    n->SetLocalPosition({-3.0f + i * 0.6f, 2.0f, 0});
    // The numbers run from -100 to -433 in steps of 37, so each text is a different string.
    n->AddComponent<FloatingText>()->Show("-" + std::to_string(100 + i * 37), {1, 0.9f, 0.3f, 1}, 1e6f);
  }
  Canvas* canvas = Canvas::Create(scene, "Canvas");
  Widget* header = Widget::Create(scene, &canvas->GetNode(), "Header");
  header->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSize({0, 200});
  auto* headerImg = header->GetNode().AddComponent<Image>();
  headerImg->spriteId = "ui_panel";
  headerImg->type = Image::Types::SLICED;
  headerImg->borderLeft = headerImg->borderRight = headerImg->borderTop = headerImg->borderBottom = 60;
  auto* row = header->GetNode().AddComponent<RowLayout>();
  row->spacing = 20;
  row->paddingLeft = 40;
  row->crossAlignment = LayoutGroup::Alignments::CENTER;
  for (int i = 0; i < 3; ++i) {
    Widget* slot = Widget::Create(scene, &header->GetNode(), "Currency" + std::to_string(i));
    slot->SetSize({300, 100});
    auto* t = slot->GetNode().AddComponent<Text>();
    // Tags and plain text are mixed so that the labels include colour and size changes within one
    // line.
    t->text = "<color=#ffc24a>" + std::to_string(1000 * (i + 1)) + "</color> <size=-10>gold</size>";
    t->fontSize = 48;
  }
  Widget* bar = Widget::Create(scene, &canvas->GetNode(), "Buttons");
  bar->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0}).SetSize({0, 180});
  auto* brow = bar->GetNode().AddComponent<RowLayout>();
  brow->spacing = 10;
  brow->mainAlignment = LayoutGroup::Alignments::CENTER;
  for (int i = 0; i < 4; ++i) {
    Widget* b = Widget::Create(scene, &bar->GetNode(), "Button" + std::to_string(i));
    b->SetSize({250, 120});
    b->GetNode().AddComponent<Image>()->spriteId = "ui_button";
    b->GetNode().AddComponent<Button>();
    Widget* label = Widget::Create(scene, &b->GetNode(), "Label");
    label->Stretch();
    auto* t = label->GetNode().AddComponent<Text>();
    // The line break makes each label a two-line text.
    t->text = "Upgrade\n" + std::to_string(i + 1);
    t->fontSize = 36;
  }
}

// Times the scene's tick, the drawing and the present together. The window, the first tick and one
// unmeasured draw come before the loop, so loading textures does not count towards the first
// iteration.
void BM_DrawFullFrame(benchmark::State& state) {
  // The last argument 0 keeps a driver already set in the environment. This has to precede opening
  // the window, since SDL reads the variable when its video part starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto session = sdl::WindowSession::Open("bench", 540, 960, error);
  if (!session) {
    state.SkipWithError(("no SDL window: " + error).c_str());
    return;
  }
  // Kept equal to the window size and to the size passed to Draw, and set before the scene is
  // built and ticked.
  Input::screenWidth = 540;
  Input::screenHeight = 960;
  Scene scene("Bench");
  BuildScene(scene);
  // Declared after the session and the scene, so it is destroyed first, while the SDL renderer it
  // was given still exists.
  sdl::Renderer renderer(session->Renderer(), ResolveContentDir(std::nullopt));
  scene.Tick(1.0 / 60);
  renderer.Draw(&scene, 540, 960);  // warm the texture caches
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    scene.Tick(1.0 / 60);
    renderer.Draw(&scene, 540, 960);
    SDL_RenderPresent(session->Renderer());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["sprites"] = renderer.LastStats().sprites;
  state.counters["widgets"] = renderer.LastStats().widgets;
  // Mean seconds per frame times 60, so 1.0 fills a 60 Hz frame: a mean of 4 ms gives 0.24. The
  // check avoids dividing by zero when no iteration ran.
  state.counters["share_of_60Hz_frame"] = state.iterations() ? (total / state.iterations()) * 60.0 : 0.0;
}
BENCHMARK(BM_DrawFullFrame)->Unit(benchmark::kMillisecond);

// The headless part of the interface each frame: walking the trees into a draw list.
void BM_BuildUIDrawList(benchmark::State& state) {
  Scene scene("Bench");
  BuildScene(scene);
  // Ticked once, outside the loop, so each iteration walks the same unchanged trees and nothing
  // but the list building is timed.
  scene.Tick(1.0 / 60);
  for (auto _ : state) benchmark::DoNotOptimize(BuildUIDrawList());
}
BENCHMARK(BM_BuildUIDrawList);

// Needs no window or renderer: the scene is built and ticked once, then only the point tested
// changes between iterations.
void BM_HitTest(benchmark::State& state) {
  Scene scene("Bench");
  BuildScene(scene);
  scene.Tick(1.0 / 60);
  float x = 0;
  for (auto _ : state) {
    // Steps through 37, 74 and on to 1110, the first value past 1080, then returns to 0, so the
    // tests land on buttons and gaps alike instead of one repeated spot. The fixed 90 is half the
    // button bar's height of 180.
    x = x > 1080 ? 0 : x + 37;
    benchmark::DoNotOptimize(HitTestCanvas({x, 90}));
  }
}
BENCHMARK(BM_HitTest);

}  // namespace
