// Text drawn offscreen: a label in one colour frame after frame is rendered once in that
// colour and looks as it did tinted by the copy; a fading colour is never rendered.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/sdl_sprite_cache.h"
#include "engine/sdl/sdl_text_renderer.h"
#include "engine/sdl/sdl_window.h"

namespace ev {
namespace {

// Draws text into a real SDL window surface, reads the pixels back and compares frames. The
// fixture owns the window session and a text renderer built on that session's SDL renderer. Two
// tests go through Frame, which clears, draws, ends the frame and reads back; the third runs the
// same steps on two text renderers in turn. ColouredRuns tells whether runs were rendered in their
// colour yet, so the tests depend on how many frames have been drawn before it is read.
class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session = sdl::WindowSession::Open("text test", 540, 960, error);
    if (!session) GTEST_SKIP() << "SDL cannot open a window here: " << error;
    texts = std::make_unique<sdl::TextRenderer>(session->Renderer());
    if (!texts->Available()) GTEST_SKIP() << "no font";
  }
  // The text renderer goes first because it was built on the SDL renderer that the session hands
  // out. This also runs after a skip in SetUp, when either pointer may still be null.
  void TearDown() override {
    texts.reset();
    session.reset();
  }
  // One frame: a backdrop, then the label in colour.
  std::vector<Uint32> Frame(Color colour) {
    SDL_Renderer* r = session->Renderer();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
    SDL_RenderClear(r);
    RichLine line;
    line.runs.push_back({"Wave 12 +996 Gold", Color::White(), 40, true, false});
    texts->Draw({line}, {20, 100, 500, 80}, 1.0f, colour, sdl::TextRenderer::HAlign::LEFT,
                sdl::TextRenderer::VAlign::MIDDLE, false);
    texts->EndFrame();
    std::vector<Uint32> px(540 * 960);
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 540 * 4), 0);
    return px;
  }
  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<sdl::TextRenderer> texts;
};

TEST_F(TextRendererTest, ALabelInOneColourIsRenderedInItOnceAndLooksAsTintedByTheCopy) {
  const Color gold{1.0f, 0.8f, 0.3f, 0.9f};
  std::vector<std::vector<Uint32>> frames;
  // Entry i is the count after frame i, so it lines up with frames[i].
  std::vector<size_t> coloured;
  for (int i = 0; i < sdl::SpriteCache::kBakeAfterFrames + 2; ++i) {
    frames.push_back(Frame(gold));
    coloured.push_back(texts->ColouredRuns());
  }
  // The words are runs of their own: each rendered in gold on the same frame, then kept.
  const size_t bakedOn = sdl::SpriteCache::kBakeAfterFrames - 1;
  EXPECT_EQ(coloured[bakedOn - 1], 0u);
  // Four runs: "Wave", "12", "+996" and "Gold".
  EXPECT_EQ(coloured[bakedOn], 4u);
  EXPECT_EQ(coloured.back(), 4u);
  const auto& tinted = frames[bakedOn - 1];
  const auto& rendered = frames.back();
  int ink = 0, differ = 0, worst = 0;
  for (size_t i = 0; i < tinted.size(); ++i) {
    // 0xff283c5a is the backdrop 40, 60, 90 at full alpha, so any other value counts as ink.
    ink += tinted[i] != 0xff283c5au;
    if (tinted[i] == rendered[i]) continue;
    ++differ;
    // Blue, green and red in turn; alpha is not compared.
    for (int shift : {0, 8, 16})
      worst = std::max(worst, std::abs(static_cast<int>((tinted[i] >> shift) & 0xff) - static_cast<int>((rendered[i] >> shift) & 0xff)));
  }
  EXPECT_GT(ink, 2000) << "the label is drawn";
  EXPECT_LE(worst, 3) << differ << " pixels differ";
}

TEST_F(TextRendererTest, RunsCopiedIntoTheWindowSurfaceLookAsSdlCopiesThem) {
  SDL_Renderer* r = session->Renderer();
  sdl::TextRenderer bySdl(r);
  // SDL may queue its drawing, so the flush puts the clear into the surface before text is written
  // there directly. bySdl gets no such target and serves as the reference.
  texts->softwareTarget = [r] {
    SDL_RenderFlush(r);
    return SDL_GetWindowSurface(SDL_RenderGetWindow(r));
  };
  // Fading in, then holding a colour long enough to be rendered in it, with a clip across.
  const Color colours[] = {{1, 1, 1, 0.3f}, {1, 0.5f, 0.2f, 0.6f}, {0.2f, 0.9f, 0.4f, 1}, {0.2f, 0.9f, 0.4f, 1},
                           {0.2f, 0.9f, 0.4f, 1}, {0.2f, 0.9f, 0.4f, 1}, {1, 1, 1, 1}};
  int frame = 0;
  for (const Color& c : colours) {
    // Odd frames clip at y 131, which cuts through the label's box from 100.6 to 180.6.
    const SDL_Rect clip{0, 0, 540, frame % 2 ? 131 : 960};
    std::vector<Uint32> screens[2];
    for (int i = 0; i < 2; ++i) {
      sdl::TextRenderer& t = i == 0 ? *texts : bySdl;
      SDL_RenderSetClipRect(r, nullptr);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
      SDL_RenderClear(r);
      SDL_RenderSetClipRect(r, &clip);
      RichLine line;
      line.runs.push_back({"Wave 12 ", Color::White(), 40, true, false});
      line.runs.push_back({"+996 Gold", {1, 0.8f, 0.1f, 1}, 33, false, true});
      // The fractional position makes both paths agree on rounding too.
      t.Draw({line}, {20.4f, 100.6f, 500, 80}, 1.0f, c, sdl::TextRenderer::HAlign::LEFT,
             sdl::TextRenderer::VAlign::MIDDLE, false);
      t.EndFrame();
      SDL_RenderSetClipRect(r, nullptr);
      screens[i].resize(540 * 960);
      EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, screens[i].data(), 540 * 4), 0);
    }
    int differ = 0, lit = 0;
    for (size_t p = 0; p < screens[0].size(); ++p) {
      differ += screens[0][p] != screens[1][p];
      lit += screens[0][p] != 0xff283c5au;
    }
    // No tolerance here: both renderers see the same colours for the same number of frames, so
    // they must match exactly.
    EXPECT_EQ(differ, 0) << "frame " << frame;
    EXPECT_GT(lit, 200) << "frame " << frame << ": the label shows";
    ++frame;
  }
  EXPECT_GT(texts->ColouredRuns(), 0u) << "the held colour was rendered in it";
}

TEST_F(TextRendererTest, AFadingLabelIsNeverRenderedInItsColours) {
  // Alpha falls by 1/30 a frame, from 1 to about 0.37, so no colour is repeated.
  for (int i = 0; i < 20; ++i) Frame({1, 1, 1, 1.0f - i / 30.0f});
  EXPECT_EQ(texts->ColouredRuns(), 0u);
}

}  // namespace
}  // namespace ev
