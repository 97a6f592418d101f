// The fight's looks as the SDL backend draws them (offscreen driver): a decal lands on its
// part of the sprite and follows the sprite's flip, and the headless text estimate the
// overlay layout relies on is never narrower than the font's real text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/presentation/camera2d.h"
#include "engine/presentation/sprite.h"
#include "engine/presentation/text_metrics.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_text_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

class FightLookRenderTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    std::string error;
    session = sdl::WindowSession::Open("look test", 540, 960, error);
    if (!session) GTEST_SKIP() << "SDL cannot open a window here: " << error;
    content = std::filesystem::temp_directory_path() / ("ev_look_" + std::to_string(::getpid()));
    std::filesystem::create_directories(content / "sprites");
    auto square = [&](const char* name, const char* colour) {
      std::ofstream(content / "sprites" / (std::string(name) + ".svg"))
          << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64"><rect width="64" height="64" fill=")"
          << colour << R"("/></svg>)";
    };
    square("test_body", "#ff0000");
    square("test_piece", "#0000ff");
    renderer = std::make_unique<sdl::Renderer>(session->Renderer(), content);
  }
  void TearDown() override {
    renderer.reset();
    session.reset();
    if (!content.empty()) std::filesystem::remove_all(content);
    SceneFixture::TearDown();
  }
  // The colour drawn at a world point.
  SDL_Color At(Vec2 world) {
    renderer->Draw(&GetScene(), 540, 960);
    const Vec2 px = Camera2D::Main()->WorldToScreen(world, 540, 960);
    Uint32 pixel = 0;
    SDL_Rect one{static_cast<int>(px.x), static_cast<int>(px.y), 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(session->Renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    return {static_cast<Uint8>((pixel >> 16) & 255), static_cast<Uint8>((pixel >> 8) & 255),
            static_cast<Uint8>(pixel & 255), 255};
  }
  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<sdl::Renderer> renderer;
  std::filesystem::path content;
};

TEST_F(FightLookRenderTest, ADecalCoversItsPartOfTheSpriteAndFollowsItsFlip) {
  CreateNode("Camera")->AddComponent<Camera2D>()->orthographicSize = 5;
  auto* body = CreateNode("Body")->AddComponent<Sprite>();
  body->spriteId = "test_body";
  body->size = {4, 4};
  // The upper left quarter of the picture.
  body->decals.push_back({"test_piece", {0, 0.5f, 0.5f, 0.5f}, Color::White()});
  Step();
  const SDL_Color upperLeft = At({-1, 1}), upperRight = At({1, 1}), lowerLeft = At({-1, -1});
  EXPECT_GT(upperLeft.b, 200);
  EXPECT_LT(upperLeft.r, 50);
  EXPECT_GT(upperRight.r, 200);
  EXPECT_GT(lowerLeft.r, 200);
  body->flipX = true;  // facing the other way, the piece moves to the other side
  EXPECT_GT(At({1, 1}).b, 200);
  EXPECT_GT(At({-1, 1}).r, 200);
  // The decal takes the sprite's tint along with its own.
  body->decals[0].color = {0, 1, 1, 1};
  EXPECT_LT(At({1, 1}).r, 50);
}

TEST_F(FightLookRenderTest, TheTextEstimateIsNeverNarrowerThanTheFont) {
  sdl::TextRenderer texts(session->Renderer());
  if (!texts.Available()) GTEST_SKIP() << "no font";
  const char* samples[] = {"-88", "-1,204!!", "+117 Strength Experience", "+996 Gold", "Champion Broodmother",
                           "Hexcaller, Boss", "WWW", "8888888"};
  for (int px : {20, 32, 48, 96})
    for (bool bold : {true, false})
      for (const char* text : samples) {
        SDL_Surface* s = texts.RenderSurface(text, px, bold);
        ASSERT_NE(s, nullptr) << text;
        const Vec2 guess = TextMetrics::Estimate(text, static_cast<float>(px));
        EXPECT_GE(guess.x, s->w) << text << " at " << px << (bold ? " bold" : "");
        EXPECT_GE(guess.y, s->h * 0.95f) << text << " at " << px;
        SDL_FreeSurface(s);
      }
}

}  // namespace
}  // namespace ev
