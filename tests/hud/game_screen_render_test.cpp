// The game screen drawn by the SDL backend under the offscreen video driver (CTest sets it):
// a scripted fight in simulated time, its pictures read back, then the result screen claimed
// and continued with mouse clicks on its buttons.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/preference_store.h"
#include "liveops/tutorial.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/game_app.h"
#include "combat/entity_manager.h"
#include "engine/input.h"
#include "engine/presentation/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/time.h"
#include "engine/ui/widget.h"
#include "run/game_manager.h"
#include "run/ui_win_screen.h"
#include "ui/hud/ui_win_screen_view.h"

namespace ev {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<Uint32> px;
  size_t Distinct() const { return std::set<Uint32>(px.begin(), px.end()).size(); }
  // Share of pixels that differ between two pictures of the same size.
  double DifferenceFrom(const Picture& o) const {
    size_t diff = 0;
    for (size_t i = 0; i < px.size(); ++i) diff += px[i] != o.px[i];
    return px.empty() ? 0 : static_cast<double>(diff) / px.size();
  }
};

class GameScreenRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session = sdl::WindowSession::Open("Embervault render test", 540, 960, error);
    if (!session) GTEST_SKIP() << "SDL cannot open a window here: " << error;
    AppOptions o;
    o.headless = true;  // simulated clock: the fight runs as fast as it can be drawn
    o.memoryStore = true;
    o.seed = 11;
    o.startScene = "Main";
    o.width = 540;
    o.height = 960;
    o.contentDir = ResolveContentDir(std::nullopt);
    app = std::make_unique<GameApp>(o);
    app->Init();
    // A returning player: the new-player tutorial (which keeps bomb counts and claims results
    // by itself) is behind them.
    PreferenceStore::Current().SetInt(Tutorial::kSkippedKey, 1);
    renderer = std::make_unique<sdl::Renderer>(session->Renderer(), o.contentDir);
  }
  void TearDown() override {
    renderer.reset();
    if (app) app->Quit();
    app.reset();
    session.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      app->Frame(1.0 / 60);
    }
  }
  // With EMBERVAULT_RENDER_DUMP set to a folder, each drawn picture is also saved there.
  Picture Draw(const char* name) {
    Picture p;
    renderer->Draw(&app->GetScene(), 540, 960);
    if (const char* dir = std::getenv("EMBERVAULT_RENDER_DUMP"))
      sdl::SaveScreenshot(session->Renderer(), std::filesystem::path(dir) / (std::string(name) + ".png"));
    SDL_GetRendererOutputSize(session->Renderer(), &p.w, &p.h);
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    EXPECT_EQ(SDL_RenderReadPixels(session->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, p.px.data(), p.w * 4), 0);
    return p;
  }
  // A mouse click in the middle of a widget, as the window would deliver it.
  void Click(Widget* w) {
    ASSERT_NE(w, nullptr);
    Rect r = w->ScreenRect();
    Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    Input::BeginFrame();
    Input::PressPointer(at);
    app->Frame(1.0 / 60);
    Input::BeginFrame();
    Input::ReleasePointer(at);
    app->Frame(1.0 / 60);
  }
  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<GameApp> app;
  std::unique_ptr<sdl::Renderer> renderer;
};

TEST_F(GameScreenRenderTest, FightAndResultScreenAreDrawnAndTheResultIsClaimedWithTheMouse) {
  Frames(60 * 4);
  Picture early = Draw("fight_early");
  Frames(60 * 4);
  Picture later = Draw("fight_later");
  EXPECT_GT(early.Distinct(), 200u);  // a field, fighters, bars and text, not a blank frame
  EXPECT_GT(later.DifferenceFrom(early), 0.01);  // the fight moved on

  UIWinScreen* logic = UIWinScreen::Ins();
  ASSERT_NE(logic, nullptr);
  int waited = 0;
  while (!logic->GetNode().ActiveInHierarchy() && waited < 60 * 240) {
    Frames(30);
    waited += 30;
  }
  ASSERT_TRUE(logic->GetNode().ActiveInHierarchy()) << "no wave result within four minutes";
  RecordProperty("result_after_seconds", (waited + 480) / 60);
  Frames(2);
  Picture result = Draw("result");
  EXPECT_GT(result.DifferenceFrom(later), 0.2);  // the result box covers much of the screen
  EXPECT_GT(result.Distinct(), 200u);

  auto* view = app->GetScene().FindObjectOfType<UIWinScreenView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Shown());
  ASSERT_TRUE(view->ClaimButton()->GetNode().ActiveInHierarchy());
  Click(view->ClaimButton()->GetComponent<Widget>());
  EXPECT_TRUE(logic->Claimed());
  Frames(1);
  ASSERT_TRUE(view->ContinueButton()->GetNode().ActiveInHierarchy());
  EXPECT_FALSE(view->ClaimButton()->GetNode().ActiveInHierarchy());
  Click(view->ContinueButton()->GetComponent<Widget>());
  Frames(2);
  EXPECT_FALSE(logic->GetNode().ActiveInHierarchy());
  EXPECT_FALSE(view->Shown());
  Picture after = Draw("continued");
  EXPECT_GT(after.DifferenceFrom(result), 0.2);
  ASSERT_NE(GameManager::Ins(), nullptr);
  EXPECT_TRUE(GameManager::Ins()->IsRunning());
}

// A zone's ground is far larger than the frame; only its part in view is drawn, and that
// part must land where the whole picture would.
TEST_F(GameScreenRenderTest, GroundMuchLargerThanTheFrameIsDrawnWhereTheWholeWouldBe) {
  Frames(2);
  std::vector<Sprite*> grounds;
  for (Sprite* s : Sprite::Enabled())
    if (s->spriteId.rfind("bg_zone_", 0) == 0 && s->IsDrawn()) grounds.push_back(s);
  ASSERT_FALSE(grounds.empty());
  // Only the ground: everything else hidden.
  std::vector<Sprite*> hidden;
  for (Sprite* s : Sprite::Enabled())
    if (std::find(grounds.begin(), grounds.end(), s) == grounds.end() && s->visible) {
      s->visible = false;
      hidden.push_back(s);
    }
  for (Canvas* c : Canvas::Enabled()) c->SetEnabled(false);
  Picture cut = Draw("ground_cut");
  // A hair of rotation takes the path that draws the whole picture.
  for (Sprite* g : grounds) g->pose.rotation = 0.01f;
  Picture whole = Draw("ground_whole");
  size_t far = 0;
  for (size_t i = 0; i < cut.px.size(); ++i) {
    const Uint32 a = cut.px[i], b = whole.px[i];
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    if (d > 48) ++far;
  }
  EXPECT_GT(cut.Distinct(), 50u);
  EXPECT_LT(static_cast<double>(far) / cut.px.size(), 0.005);
}

}  // namespace
}  // namespace ev
