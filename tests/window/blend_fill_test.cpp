// Blended fills worked out by the renderer on the software window: the same pixels as SDL's
// own blended fill, over a picture with every level in each channel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/sdl/blend_fill.h"

namespace ev {
namespace {

// Red climbs by 7 and blue by 1 with each pixel across, so a row of 256 pixels passes through all
// their levels, while green changes only from row to row. Pixel (3, 2) gets red 23, green 10 and
// blue 9.
SDL_Surface* Gradient(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] =
          (static_cast<Uint32>(x * 7 + y) & 0xff) << 16 | (static_cast<Uint32>(y * 5) & 0xff) << 8 |
          (static_cast<Uint32>(x + y * 3) & 0xff);
  return s;
}

TEST(BlendFillTest, GivesSdlsBlendedFillBitForBit) {
  struct Case {
    const char* what;
    SDL_Rect rect;
    SDL_Color colour;
  } cases[] = {
      {"the whole picture dimmed", {0, 0, 256, 64}, {0, 0, 0, 184}},
      {"a grey panel, width not a multiple of four", {3, 5, 101, 17}, {158, 158, 158, 204}},
      {"one pixel wide", {250, 0, 1, 64}, {144, 43, 36, 204}},
      {"barely there", {10, 10, 77, 30}, {255, 255, 255, 1}},
      {"nearly opaque", {0, 30, 255, 9}, {7, 200, 99, 254}},
      {"reaching past the edges", {-20, -7, 100, 40}, {20, 12, 28, 221}},
      {"wholly outside", {300, 0, 40, 40}, {255, 0, 0, 128}},
  };
  for (const Case& c : cases) {
    SDL_Surface* bySdl = Gradient(256, 64);
    SDL_Surface* byFill = Gradient(256, 64);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(bySdl);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    // A new renderer's fills replace the pixels, so without this mode the alpha would mix nothing.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    SDL_RenderFillRect(r, &c.rect);
    // SDL may queue the fill, and the test reads bySdl's memory directly, so the queue has to be
    // carried out first.
    SDL_RenderFlush(r);
    sdl::BlendFill(byFill, c.rect, c.colour);
    int differ = 0, changed = 0;
    SDL_Surface* before = Gradient(256, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) {
        // The top byte of RGB888 holds no colour, so it is masked off and cannot make two pixels
        // differ.
        auto at = [&](SDL_Surface* s) {
          return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] &
                 0xffffffu;
        };
        differ += at(bySdl) != at(byFill);
        changed += at(byFill) != at(before);
      }
    EXPECT_EQ(differ, 0) << c.what;
    SDL_Rect inside;
    const SDL_Rect whole{0, 0, 256, 64};
    // At alpha 1 many pixels may round back to their old value, and a rectangle off the picture
    // changes none, so neither is asked to show. The one from (-20, -7) keeps 80 x 33 = 2640
    // pixels, of which more than 1320 must change.
    if (c.colour.a > 1 && SDL_IntersectRect(&c.rect, &whole, &inside)) {
      EXPECT_GT(changed, inside.w * inside.h / 2) << c.what << ": the fill shows";
    }
    SDL_DestroyRenderer(r);
    for (SDL_Surface* s : {bySdl, byFill, before}) SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace ev
